/*
 * Lists one item's add-ons in a dialog where they can be added, switched on or off and removed.
 * Data runs one way: a click or Enter spawns a coroutine that writes through the repository, and
 * the rows are rebuilt only when the watch on that item delivers a list. These coroutines can
 * outlive the dialog or the row that started them, so they take their data by value and reach the
 * dialog through a QPointer.
 */
#include "features/inventory/presentation/item_modifiers_editor.h"

#include "core/l10n/currency_notifier.h"
#include "core/logging/app_log.h"
#include "core/utils/currency.h"
#include "features/inventory/data/item_modifier_repository.h"
#include "core/widgets/modal_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>

namespace morvado {

namespace {

// The repository comes in by value, so the coroutine keeps it alive even when the row that spawned
// the write is gone before it ends.
Task<void> setActive(std::shared_ptr<ItemModifierRepository> repository, std::int64_t id, bool active) {
  co_await repository->setActive(id, active);
}

Task<void> remove(std::shared_ptr<ItemModifierRepository> repository, std::int64_t id) {
  co_await repository->remove(id);
}

}  // namespace

ItemModifiersEditor::ItemModifiersEditor(ProviderContainer& container, Item item, QWidget* parent)
    : QDialog(parent), container_(container), item_(std::move(item)) {
  setObjectName(QStringLiteral("itemModifiersEditor"));
  setWindowTitle(QStringLiteral("Add-ons for ") + item_.name);
  setFixedWidth(420);
  auto* column = new QVBoxLayout(this);
  auto* title = new QLabel(QStringLiteral("Add-ons for ") + item_.name, this);
  title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700;"));
  column->addWidget(title);
  auto* help = new QLabel(QStringLiteral("Cashiers pick these when adding the item to a bill. The extra price is added "
                                         "to the line and the add-on is printed on the receipt and KOT."),
                          this);
  help->setWordWrap(true);
  column->addWidget(help);
  auto* entry = new QHBoxLayout;
  name_ = new QLineEdit(this);
  name_->setPlaceholderText(QStringLiteral("Add-on name"));
  price_ = new QLineEdit(this);
  price_->setPlaceholderText(QStringLiteral("Extra price"));
  price_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  price_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), price_));
  auto* addButton = new QPushButton(QStringLiteral("+"), this);
  addButton->setToolTip(QStringLiteral("Add"));
  // Enter in a field adds; no button answers it as well.
  addButton->setAutoDefault(false);
  entry->addWidget(name_, 3);
  entry->addWidget(price_, 2);
  entry->addWidget(addButton);
  column->addLayout(entry);
  connect(name_, &QLineEdit::returnPressed, this, &ItemModifiersEditor::add);
  connect(price_, &QLineEdit::returnPressed, this, &ItemModifiersEditor::add);
  connect(addButton, &QPushButton::clicked, this, &ItemModifiersEditor::add);
  list_ = new QWidget(this);
  rows_ = new QVBoxLayout(list_);
  rows_->setContentsMargins(0, 0, 0, 0);
  column->addWidget(list_, 1);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* done = buttons->addButton(QStringLiteral("Done"), QDialogButtonBox::AcceptRole);
  done->setAutoDefault(false);
  connect(done, &QPushButton::clicked, this, &QDialog::accept);
  column->addWidget(buttons);
  // In this class the name means the row builder, which hides QWidget::show(). The empty list puts
  // up "No add-ons yet" until the watch first delivers.
  show({});
  watch_ = container_.read(itemModifierRepositoryProvider)
               ->watchForItem(item_.id)
               .listen([this](const std::vector<ItemModifier>& modifiers) { show(modifiers); });
}

void ItemModifiersEditor::add() {
  const QString name = name_->text().trimmed();
  if (name.isEmpty()) return;
  bool ok = false;
  // An empty price field does not parse and counts as 0.0, so an add-on can be stored without an
  // extra price; "12.5" gives 12.5.
  const double price = price_->text().trimmed().toDouble(&ok);
  spawn(insert(this, &container_, item_.id, name, ok ? price : 0.0));
}

// The fields empty only once the row is stored; a refused name stays to be corrected.
Task<void> ItemModifiersEditor::insert(QPointer<ItemModifiersEditor> self, ProviderContainer* container,
                                       std::int64_t itemId, QString name, double price) {
  try {
    co_await container->read(itemModifierRepositoryProvider)->add(itemId, name, price);
  } catch (...) {
    AppLog::w(QStringLiteral("Could not add the add-on"), std::current_exception());
    co_return;
  }
  // The dialog may have been destroyed during the wait, so its fields are reached only after this
  // check.
  if (!self) co_return;
  self->name_->clear();
  self->price_->clear();
}

void ItemModifiersEditor::show(const std::vector<ItemModifier>& modifiers) {
  shown_ = modifiers;
  // Old rows leave list_ at once but are freed through deleteLater, because a click on one of
  // these very rows may have led to this rebuild and its signal could still be running.
  while (QLayoutItem* child = rows_->takeAt(0)) {
    if (QWidget* widget = child->widget()) {
      widget->hide();
      widget->setParent(nullptr);
      widget->deleteLater();
    }
    // takeAt hands the layout item to the caller; deleting it does not delete the widget.
    delete child;
  }
  if (modifiers.empty()) rows_->addWidget(new QLabel(QStringLiteral("No add-ons yet"), list_));
  const CurrencyFormatter money = container_.read(currencyFormatterProvider);
  auto repository = container_.read(itemModifierRepositoryProvider);
  for (const ItemModifier& modifier : modifiers) {
    auto* row = new QWidget(list_);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* active = new QCheckBox(row);
    // Set before the connection is made: otherwise building the row of an active add-on would emit
    // toggled and write the same value back at each rebuild.
    active->setChecked(modifier.isActive);
    connect(active, &QCheckBox::toggled, row,
            [repository, id = modifier.id](bool on) { spawn(setActive(repository, id, on)); });
    // The label is rich text, so the name is escaped: "Salt & <b>" shows as typed instead of being
    // read as markup.
    auto* text = new QLabel(modifier.name.toHtmlEscaped() + QStringLiteral("<br><small>+ ") +
                                formatCurrencyAmount(money.symbol, modifier.extraPrice, {.totalOnly = money.totalOnly}) +
                                QStringLiteral("</small>"),
                            row);
    text->setTextFormat(Qt::RichText);
    auto* removeButton = new QPushButton(QStringLiteral("🗑"), row);
    removeButton->setFlat(true);
    // The id is copied because modifier refers into a list that need not last until the click.
    // With row as the context, the connection ends when the row does.
    connect(removeButton, &QPushButton::clicked, row,
            [repository, id = modifier.id] { spawn(remove(repository, id)); });
    line->addWidget(active);
    line->addWidget(text, 1);
    line->addWidget(removeButton);
    rows_->addWidget(row);
  }
}

Task<void> showItemModifiersEditor(QPointer<QWidget> parent, ProviderContainer* container, Item item) {
  if (!parent) co_return;
  auto* editor = new ItemModifiersEditor(*container, std::move(item), parent);
  // The dialog deletes itself on closing, so editor must not be used after the wait below.
  editor->setAttribute(Qt::WA_DeleteOnClose);
  co_await awaitDialog(editor);
}

}  // namespace morvado
