/*
 * Lets the user pick a kind of stock change and a quantity, previews the resulting stock and
 * stores the change. Every input path leads to refresh(), which derives the texts from the current
 * item, kind and typed quantity, while a subscription swaps in newer versions of the item. save()
 * validates and then starts a detached coroutine, which closes the dialog on success or unlocks it
 * for another try. The widgets must exist before the subscription starts, because its callback
 * writes to them.
 */
#include "features/inventory/presentation/stock_adjust_dialog.h"

#include "core/logging/app_log.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"
#include "domain/sell_unit.h"
#include "features/inventory/data/stock_adjustment.h"
#include "features/inventory/data/stock_screen_queries.h"
#include "core/widgets/modal_dialog.h"
#include "core/widgets/stock_colors.h"
#include "features/staff/data/current_staff.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace morvado {

namespace {

constexpr int kAdjustDialogWidth = 380;

SellUnit unitOf(const Item& item) { return sellUnitFromStorage(item.sellUnit); }

// Both the constructor and chip() build the name here; the lookup finds a chip only while the two
// agree.
QString chipName(StockMovementType type) { return QStringLiteral("kind_") + type.storageCode(); }

}  // namespace

StockAdjustDialog::StockAdjustDialog(ProviderContainer& container, Item item, QWidget* parent)
    : QDialog(parent), container_(container), item_(std::move(item)) {
  setObjectName(QStringLiteral("stockAdjustDialog"));
  setFixedWidth(kAdjustDialogWidth);
  auto* column = new QVBoxLayout(this);
  title_ = new QLabel(this);
  setTextStyle(title_, TextStyle::titleLarge);
  inStock_ = new QLabel(this);
  column->addWidget(title_);
  column->addWidget(inStock_);

  // Two by two: four in a row do not fit the dialog's width.
  auto* chips = new QGridLayout;
  chips->setSpacing(6);
  // A button group is exclusive by default, so checking one chip unchecks the others.
  auto* group = new QButtonGroup(this);
  // Counts the chips to fill the grid row by row: place 3 gives row 1, column 1.
  int place = 0;
  for (const StockMovementType type : kStockAdjustmentKinds) {
    auto* chip = new QPushButton(type.label(), this);
    chip->setObjectName(chipName(type));
    chip->setCheckable(true);
    chip->setChecked(type == type_);
    // In a QDialog, Enter presses an auto-default button. It is off for every button here, so
    // Enter in the quantity field runs only the save connected to it below.
    chip->setAutoDefault(false);
    setButtonKind(chip, ButtonKind::chip);
    group->addButton(chip);
    // A click on the chosen chip still refills the counted quantity.
    connect(chip, &QPushButton::clicked, this, [this, type] { chooseKind(type); });
    chips->addWidget(chip, place / 2, place % 2);
    ++place;
  }
  column->addLayout(chips);

  quantityLabel_ = new QLabel(this);
  setInputLabel(quantityLabel_);
  quantity_ = new QLineEdit(this);
  quantity_->setObjectName(QStringLiteral("quantity"));
  // This limits the characters, not the form: an empty text or "1.2.3" passes, and no minus sign
  // can be typed. Whether the text is a number is decided by parseStockQuantity.
  quantity_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), quantity_));
  quantity_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  auto* quantityRow = new QHBoxLayout;
  quantityRow->addWidget(quantity_, 1);
  quantityRow->addWidget(new QLabel(QString::fromUtf8(unitOf(item_).shortLabel), this));
  column->addWidget(quantityLabel_);
  column->addLayout(quantityRow);
  // textEdited fires for typing but not for setText, so code that fills the field has to call
  // refresh() itself, as chooseKind does.
  connect(quantity_, &QLineEdit::textEdited, this, [this] {
    showError(std::nullopt);
    refresh();
  });
  connect(quantity_, &QLineEdit::returnPressed, this, &StockAdjustDialog::save);

  auto* noteLabel = new QLabel(QStringLiteral("Reason / note (optional)"), this);
  setInputLabel(noteLabel);
  note_ = new QLineEdit(this);
  note_->setObjectName(QStringLiteral("note"));
  column->addWidget(noteLabel);
  column->addWidget(note_);

  newStock_ = new QLabel(this);
  newStock_->setObjectName(QStringLiteral("newStock"));
  error_ = new QLabel(this);
  error_->setObjectName(QStringLiteral("error"));
  error_->setWordWrap(true);
  error_->setStyleSheet(textColourStyle(kStockRed));
  auto* hint =
      new QLabel(QStringLiteral("To buy from a supplier with cost prices, use a purchase order instead."), this);
  hint->setWordWrap(true);
  setTextStyle(hint, TextStyle::bodySmall);
  column->addWidget(newStock_);
  column->addWidget(error_);
  column->addWidget(hint);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  setButtonKind(cancel, ButtonKind::text);
  save_ = new QPushButton(QStringLiteral("Save"), this);
  save_->setObjectName(QStringLiteral("save"));
  save_->setAutoDefault(false);
  cancel->setAutoDefault(false);
  setButtonKind(save_, ButtonKind::filled);
  buttons->addWidget(cancel);
  buttons->addWidget(save_);
  column->addLayout(buttons);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(save_, &QPushButton::clicked, this, &StockAdjustDialog::save);

  // Hides the empty error label from the start, so it takes no room in the layout.
  showError(std::nullopt);
  // The stock shown and checked follows sales and counts made elsewhere meanwhile.
  items_ = container_.listen(
      stockItemsProvider,
      [this](const AsyncValue<StockItems>& items) {
        // Without a list, or when the list no longer holds this id, the last known item stays in
        // use.
        if (const StockItems* list = items.value()) {
          for (const Item& candidate : **list) {
            if (candidate.id == item_.id) item_ = candidate;
          }
        }
        refresh();
      },
      true);
  quantity_->setFocus();
}

// Null for a kind that has no chip. chooseKind uses the result unchecked, so it may be called only
// with kinds from kStockAdjustmentKinds.
QPushButton* StockAdjustDialog::chip(StockMovementType type) const { return findChild<QPushButton*>(chipName(type)); }

// isHidden tells whether the label itself was hidden, so this also works before the dialog is on
// screen; isVisible would be false until then.
QString StockAdjustDialog::errorText() const { return error_->isHidden() ? QString() : error_->text(); }

QString StockAdjustDialog::newStockText() const { return newStock_->isHidden() ? QString() : newStock_->text(); }

// Also called from code, not just by a click, hence the explicit check mark; setChecked emits no
// clicked signal, so this does not call itself again. A count starts from the present stock, while
// the other kinds keep the quantity already typed.
void StockAdjustDialog::chooseKind(StockMovementType type) {
  type_ = type;
  chip(type)->setChecked(true);
  showError(std::nullopt);
  if (type == StockMovementType::count) quantity_->setText(unitOf(item_).formatQty(item_.stockQty));
  refresh();
}

void StockAdjustDialog::refresh() {
  const SellUnit unit = unitOf(item_);
  title_->setText(item_.name);
  inStock_->setText(QStringLiteral("In stock: ") + unit.formatQtyWithUnit(item_.stockQty));
  quantityLabel_->setText(type_ == StockMovementType::count ? QStringLiteral("Counted quantity")
                                                            : QStringLiteral("Quantity"));
  note_->setPlaceholderText(type_ == StockMovementType::stockOut ? QStringLiteral("Used in kitchen, gifted…")
                            : type_ == StockMovementType::damage ? QStringLiteral("Expired, broken…")
                                                                 : QString());
  const std::optional<double> quantity = parseStockQuantity(quantity_->text());
  newStock_->setHidden(!quantity);
  // A result below zero is still shown, in red. The style is set anew each time, so the red goes
  // away once the result is zero or more.
  if (quantity) {
    const double after = stockAfterAdjustment(type_, item_.stockQty, *quantity);
    newStock_->setText(QStringLiteral("New stock: ") + unit.formatQtyWithUnit(after));
    newStock_->setStyleSheet(QStringLiteral("font-weight: 600; ") +
                             (after < 0 ? textColourStyle(kStockRed) : QString()));
  }
}

void StockAdjustDialog::showError(const std::optional<QString>& error) {
  error_->setText(error.value_or(QString()));
  error_->setHidden(!error);
}

void StockAdjustDialog::save() {
  // Disabling the button is not enough, since Enter in the quantity field also leads here; the
  // flag stops that second save.
  if (saving_) return;
  const std::optional<QString> error = stockAdjustmentError(item_, type_, quantity_->text());
  showError(error);
  if (error) return;
  saving_ = true;
  save_->setEnabled(false);
  // The dereference relies on stockAdjustmentError having refused text that parseStockQuantity
  // cannot read. The values are passed as they are now, so later typing or a newer item does not
  // change a save under way.
  spawn(write(this, &container_, item_, type_, *parseStockQuantity(quantity_->text()), note_->text(),
              currentStaffName(container_)));
}

// Static, with a QPointer, because the dialog may be destroyed while the write is suspended;
// members are touched only after `self` is tested. The container is a plain pointer and must
// outlive the write.
Task<void> StockAdjustDialog::write(QPointer<StockAdjustDialog> self, ProviderContainer* container, Item item,
                                    StockMovementType type, double quantity, QString note,
                                    std::optional<QString> staffName) {
  std::optional<QString> refused;
  try {
    refused = co_await saveStockAdjustment(*container->read(appDatabaseProvider), {.itemId = item.id,
                                                                                  .type = type,
                                                                                  .quantity = quantity,
                                                                                  .note = std::move(note),
                                                                                  .staffName = std::move(staffName)});
  } catch (...) {
    // The dialog stays open with what was typed; the failure goes to the log.
    AppLog::w(QStringLiteral("Stock adjustment failed"), std::current_exception());
    if (self) {
      self->saving_ = false;
      self->save_->setEnabled(true);
    }
    co_return;
  }
  if (!self) co_return;
  // A refusal is a reason to show the user, unlike an exception, which is only logged. Both unlock
  // the dialog.
  if (refused) {
    self->saving_ = false;
    self->save_->setEnabled(true);
    self->showError(refused);
    co_return;
  }
  // `saving_` stays true here, so nothing can start a second save while the dialog closes.
  self->accept();
}

Task<void> showStockAdjustDialog(QWidget* context, ProviderContainer& container, Item item) {
  // The parent may delete the dialog during the wait; the QPointer then turns null and the
  // deletion below is skipped.
  QPointer<QDialog> dialog = new StockAdjustDialog(container, std::move(item), context);
  co_await awaitDialog(dialog);
  if (dialog) dialog->deleteLater();
}

namespace {

// A stock out chosen, with a quantity typed, so the chosen chip and the new stock show.
const ShotRegistration kStockAdjustShot{"stock-adjust", [](ProviderContainer& container) -> QWidget* {
  Item rice{.id = 0, .name = QStringLiteral("Basmati Rice"), .price = 120};
  rice.sellUnit = QStringLiteral("KGS");
  rice.stockQty = 12.5;
  auto* dialog = new StockAdjustDialog(container, rice);
  dialog->chooseKind(StockMovementType::stockOut);
  dialog->quantityField()->setText(QStringLiteral("2.5"));
  // setText does not emit textEdited, so it is emitted by hand to bring up the new stock line.
  emit dialog->quantityField()->textEdited(dialog->quantityField()->text());
  return dialog;
}};

}  // namespace

}  // namespace morvado
