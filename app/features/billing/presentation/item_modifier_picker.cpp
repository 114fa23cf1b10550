#include "features/billing/presentation/item_modifier_picker.h"

#include "core/l10n/currency_notifier.h"
#include "core/widgets/theme_roles.h"
#include "features/inventory/presentation/modal_dialog.h"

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
  for (QPushButton* button : {cancel, none_, add_}) {
    button->setAutoDefault(false);
    buttons->addWidget(button);
  }
  column->addLayout(buttons);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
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
  refresh();
}

void ItemModifierPicker::finishWith(std::vector<CartModifier> modifiers) {
  chosen_ = std::move(modifiers);
  accept();
}

void ItemModifierPicker::refresh() {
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
  auto chosen = std::make_shared<std::optional<std::vector<CartModifier>>>();
  QObject::connect(dialog, &QDialog::finished, dialog, [chosen, raw = dialog.data()] { *chosen = raw->chosen(); });
  co_await awaitDialog(dialog.data());
  co_return *chosen;
}

}  // namespace morvado
