/*
 * Asks which add-ons go with an item, showing a checkbox for each and a running total on the add
 * button. A tick runs refresh(), while the two accepting buttons go through finishWith(), which
 * stores the choice and closes the dialog. pickItemModifiers() wraps this in a coroutine and
 * carries the choice out of the dialog, which deletes itself on closing.
 */
#include "features/billing/presentation/item_modifier_picker.h"

#include "core/l10n/currency_notifier.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"
#include "core/widgets/modal_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace morvado {

namespace {

constexpr int kPickerWidth = 360;

}  // namespace

ItemModifierPicker::ItemModifierPicker(ProviderContainer& container, Item item, std::vector<ItemModifier> modifiers,
                                       QWidget* parent)
    : QDialog(parent), container_(container), item_(std::move(item)), modifiers_(std::move(modifiers)) {
  setObjectName(QStringLiteral("itemModifierPicker"));
  setFixedWidth(kPickerWidth);
  auto* column = new QVBoxLayout(this);
  auto* title = new QLabel(item_.name, this);
  title->setWordWrap(true);
  setTextStyle(title, TextStyle::titleLarge);
  column->addWidget(title);

  const CurrencyFormatter& money = container_.read(currencyFormatterProvider);
  // Row i belongs to modifiers_[i]. The add handler and refresh() both pair them by index, so
  // neither list may be reordered or filtered alone.
  for (const ItemModifier& modifier : modifiers_) {
    auto* row = new QCheckBox(modifier.name + QStringLiteral("\n+ ") + money.format(modifier.extraPrice), this);
    row->setObjectName(QStringLiteral("modifier"));
    connect(row, &QCheckBox::toggled, this, &ItemModifierPicker::refresh);
    column->addWidget(row);
    rows_.push_back(row);
  }

  auto* buttons = new QHBoxLayout;
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  none_ = new QPushButton(QStringLiteral("No add-ons"), this);
  add_ = new QPushButton(this);
  add_->setObjectName(QStringLiteral("add"));
  setButtonKind(cancel, ButtonKind::text);
  setButtonKind(none_, ButtonKind::outlined);
  setButtonKind(add_, ButtonKind::filled);
  // The add button, which names the price, takes a row of its own: three in one row do not fit the dialog.
  for (QPushButton* button : {cancel, none_, add_}) button->setAutoDefault(false);
  buttons->addWidget(cancel);
  buttons->addStretch();
  buttons->addWidget(none_);
  column->addLayout(buttons);
  column->addWidget(add_);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // The empty braces make an empty list, not an empty optional: "no add-ons" is an answer, while
  // Cancel leaves chosen_ without a value.
  connect(none_, &QPushButton::clicked, this, [this] { finishWith({}); });
  connect(add_, &QPushButton::clicked, this, [this] {
    std::vector<CartModifier> ticked;
    for (std::size_t i = 0; i < modifiers_.size(); ++i) {
      if (!rows_[i]->isChecked()) continue;
      const ItemModifier& modifier = modifiers_[i];
      ticked.push_back({.id = modifier.id, .name = modifier.name, .extraPrice = modifier.extraPrice});
    }
    finishWith(std::move(ticked));
  });
  // Has to come last: refresh() reads a checkbox for every modifier and writes to add_, so all of
  // them must exist.
  refresh();
}

void ItemModifierPicker::finishWith(std::vector<CartModifier> modifiers) {
  // The choice is stored before accept(), because accept() emits finished and the handler in
  // pickItemModifiers() copies chosen() at that moment.
  chosen_ = std::move(modifiers);
  accept();
}

void ItemModifierPicker::refresh() {
  // Recomputed from the base price each time, not adjusted by the toggled row. An item at 250 with
  // a 40 add-on ticked shows 290, and unticking it gives 250 again.
  double total = item_.price;
  for (std::size_t i = 0; i < modifiers_.size(); ++i) {
    if (rows_[i]->isChecked()) total += modifiers_[i].extraPrice;
  }
  add_->setText(QStringLiteral("Add • ") + container_.read(currencyFormatterProvider).format(total, true));
}

Task<std::optional<std::vector<CartModifier>>> pickItemModifiers(QWidget* context, ProviderContainer& container,
                                                                 Item item, std::vector<ItemModifier> modifiers) {
  QPointer<ItemModifierPicker> dialog =
      new ItemModifierPicker(container, std::move(item), std::move(modifiers), context);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // The result lives in shared storage outside the dialog, which may already be deleted when the
  // coroutine resumes. The handler fills it while the dialog is still alive; a cancelled dialog
  // copies an empty optional, so the caller gets no value.
  auto chosen = std::make_shared<std::optional<std::vector<CartModifier>>>();
  QObject::connect(dialog, &QDialog::finished, dialog, [chosen, raw = dialog.data()] { *chosen = raw->chosen(); });
  co_await awaitDialog(dialog.data());
  co_return *chosen;
}

namespace {

// A pizza's paid add-ons, one of them ticked.
const ShotRegistration kAddonPickerShot{"addon-picker", [](ProviderContainer& container) -> QWidget* {
  std::vector<ItemModifier> addOns;
  std::int64_t id = 1;
  // The samples include a long name and a free add-on, so the shot also shows a wide row and a
  // zero price.
  for (const auto& [name, price] : {std::pair{"Extra cheese", 40.0}, std::pair{"Jalapeños", 25.0},
                                    std::pair{"Garlic dip and oregano seasoning", 30.0}, std::pair{"Thin crust", 0.0}}) {
    ItemModifier addOn;
    addOn.id = id++;
    addOn.itemId = 1;
    addOn.name = QString::fromUtf8(name);
    addOn.extraPrice = price;
    addOn.isActive = true;
    addOns.push_back(addOn);
  }
  auto* picker = new ItemModifierPicker(container, Item{.id = 1, .name = QStringLiteral("Margherita Pizza"), .price = 250},
                                        std::move(addOns));
  // setChecked() emits toggled, so refresh() runs and the button shows 290, from 250 plus 40.
  if (!picker->rows().empty()) picker->rows().front()->setChecked(true);
  return picker;
}};

}  // namespace

}  // namespace morvado
