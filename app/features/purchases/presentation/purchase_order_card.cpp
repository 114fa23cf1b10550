/*
 * Shows one purchase order as a card and runs the dialogs that change it. The heading, status and
 * facts are drawn once from the order given to the constructor, while the lines and total are
 * redrawn by showLines whenever the repository's stream delivers. Buttons start coroutines that
 * open a dialog, wait for its answer and then write through the repository; the card changes when
 * the data comes back, not by their hand. Widgets can be destroyed during a wait, so these
 * coroutines hold QPointers and test them again afterwards. At the end, showPurchaseOrderCards
 * matches a list of cards to a new list of orders.
 */
#include "features/purchases/presentation/purchase_order_card.h"

#include "core/l10n/currency_notifier.h"
#include "core/logging/app_log.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/card.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/theme_roles.h"
#include "core/database/select_query.h"
#include "domain/sell_unit.h"
#include "core/widgets/modal_dialog.h"
#include "features/purchases/data/supplier_repository.h"
#include "features/purchases/presentation/supplier_dialogs.h"
#include "features/staff/data/current_staff.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <cmath>
#include <map>

namespace morvado {

namespace {

using tables::items;

const QString kPoFactSeparator = QStringLiteral(" · ");
constexpr int kPoPickerWidth = 460;
constexpr int kPoPickerHeight = 560;
// Caps the rows of one search; items beyond the first 60 by name are reached by typing more of the
// name or code.
constexpr int kPoPickerLimit = 60;
constexpr int kPoLineFormWidth = 320;

// Reads the formatter on each call, so a text already drawn keeps its format until showLines runs
// again.
QString poMoney(ProviderContainer& container, Money amount) {
  return container.read(currencyFormatterProvider).format(amount.rupees());
}

QPushButton* poButton(const QString& text, ButtonKind kind, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  setButtonKind(button, kind);
  return button;
}

// Starts hidden and takes no room until there is something to say; PoLineDialog::errorText relies
// on that visibility.
QLabel* poErrorLine(QWidget* parent) {
  auto* error = new QLabel(parent);
  error->setWordWrap(true);
  error->setStyleSheet(QStringLiteral("color: #C62828;"));
  error->setVisible(false);
  return error;
}

// The untracked case comes first, since a stock quantity would mean nothing for such an item.
QString stockFact(const Item& item) {
  if (item.unlimitedStock) return QStringLiteral("Stock not tracked");
  return QStringLiteral("In stock ") + sellUnitFromStorage(item.sellUnit).formatQtyWithUnit(item.stockQty);
}

// An empty text adds no filter, so the picker opens with the first active items by name. Otherwise
// the text may stand anywhere in the name or the code: "ric" becomes "%ric%". The database pointer
// and the text are held by value, which keeps both alive while the query runs.
Task<std::vector<Item>> matchingItems(std::shared_ptr<AppDatabase> database, QString text) {
  Expression active = items().isActive.equals(true);
  if (!text.isEmpty()) {
    const QString pattern = QLatin1Char('%') + text + QLatin1Char('%');
    active = active && (items().name.like(pattern) || items().code.like(pattern));
  }
  co_return co_await database->select(items()).where(active).orderBy({items().name.asc()}).limit(kPoPickerLimit).get();
}

}  // namespace

PurchaseOrderCard::PurchaseOrderCard(ProviderContainer& container, PurchaseOrder order,
                                     std::optional<Supplier> supplier, QWidget* parent)
    : QWidget(parent), container_(container), order_(std::move(order)), supplier_(std::move(supplier)) {
  setObjectName(QStringLiteral("purchaseOrderCard"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* card = new Card(this);
  outer->addWidget(card);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(16, 12, 16, 12);
  column->setSpacing(6);
  // Anything but the received status counts as a draft, and showLines uses the same test, so the
  // buttons and the edit icons agree.
  const bool draft = order_.status != kReceivedOrderStatus;

  auto* head = new QHBoxLayout;
  head_ = new QLabel(QStringLiteral("PO #%1").arg(order_.id) +
                         (supplier_ ? kPoFactSeparator + supplier_->name : QString()),
                     card);
  head_->setWordWrap(true);
  setTextStyle(head_, TextStyle::titleSmall);
  status_ = new QLabel(draft ? QStringLiteral("Draft") : QStringLiteral("Received"), card);
  status_->setStyleSheet(draft ? QStringLiteral("background: #FFE0B2; color: #E65100; border-radius: 8px; padding: 2px 8px;")
                               : QStringLiteral("background: #C8E6C9; color: #1B5E20; border-radius: 8px; padding: 2px 8px;"));
  head->addWidget(head_, 1);
  head->addWidget(status_);
  column->addLayout(head);

  // Only the facts the order has are joined, so no separator stands beside an empty place. They
  // come from order_, so changed details need a new card to show.
  QStringList facts{QStringLiteral("Created ") + poDateText(order_.createdAt)};
  if (order_.receivedAt) facts << QStringLiteral("received ") + poDateText(*order_.receivedAt);
  if (order_.invoiceNo) facts << QStringLiteral("Invoice ") + *order_.invoiceNo;
  if (order_.notes) facts << *order_.notes;
  facts_ = new QLabel(facts.join(kPoFactSeparator), card);
  facts_->setWordWrap(true);
  setTextStyle(facts_, TextStyle::bodySmall);
  column->addWidget(facts_);

  // The lines have a layout of their own, which showLines can empty without touching the heading
  // or the total.
  lineRows_ = new QVBoxLayout;
  lineRows_->setSpacing(2);
  column->addLayout(lineRows_);
  totalRow_ = new QWidget(card);
  auto* totalLine = new QHBoxLayout(totalRow_);
  totalLine->setContentsMargins(0, 4, 0, 0);
  auto* totalCaption = new QLabel(QStringLiteral("Total"), totalRow_);
  setTextStyle(totalCaption, TextStyle::titleSmall);
  total_ = new QLabel(totalRow_);
  setTextStyle(total_, TextStyle::titleSmall);
  totalLine->addWidget(totalCaption, 1);
  totalLine->addWidget(total_);
  column->addWidget(totalRow_);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(4);
  // The coroutines started below may still be waiting when the card is destroyed, so they get a
  // guarded pointer and not a bare this.
  QPointer<PurchaseOrderCard> self(this);
  if (draft) {
    addItem_ = poButton(QStringLiteral("Add item"), ButtonKind::text, card);
    details_ = poButton(QStringLiteral("Invoice no. / notes"), ButtonKind::text, card);
    delete_ = poButton(QStringLiteral("Delete"), ButtonKind::text, card);
    delete_->setStyleSheet(QStringLiteral("color: #C62828;"));
    receive_ = poButton(QStringLiteral("Receive / stock in"), ButtonKind::filled, card);
    // Stays off until the stream brings at least one line; receiving an empty order would be
    // refused anyway.
    receive_->setEnabled(false);
    for (QPushButton* button : {addItem_, details_, delete_}) buttons->addWidget(button);
    buttons->addStretch();
    // On a line of its own: beside the other three it pushed the card wider than a 700-pixel page, its
    // own text and the "Draft" badge cut at the right.
    auto* receiveLine = new QHBoxLayout;
    receiveLine->addStretch();
    receiveLine->addWidget(receive_);
    column->addLayout(buttons);
    // The row of three buttons is already in the column. From here the name stands for the second
    // row, so the shared addLayout after the branches adds the Receive line for a draft and the
    // payment line for a received order.
    buttons = receiveLine;
    // Passes the card as a plain widget with the order's id, because the adding goes on over the
    // window even if this card is replaced meanwhile.
    connect(addItem_, &QPushButton::clicked, this, [this] {
      spawn(addItemToPo(QPointer<QWidget>(this), &container_, order_.id));
    });
    connect(details_, &QPushButton::clicked, this, [self] { spawn(editDetails(self)); });
    connect(delete_, &QPushButton::clicked, this, [self] { spawn(deleteOrder(self)); });
    connect(receive_, &QPushButton::clicked, this, [self] { spawn(receiveOrder(self)); });
  } else {
    // A received order can no longer be edited, so paying the supplier is the one action it
    // offers.
    pay_ = poButton(QStringLiteral("Record payment"), ButtonKind::outlined, card);
    buttons->addStretch();
    buttons->addWidget(pay_);
    connect(pay_, &QPushButton::clicked, this, [self] { spawn(payOrder(self)); });
  }
  column->addLayout(buttons);
  // Draws the empty state before the first delivery. It must come after the labels, the total row
  // and the buttons are made, as showLines writes to them.
  showLines({});
  // Each delivery holds the order's full list of lines, so showLines replaces everything. An error
  // from the stream leaves the lines drawn last in place.
  watching_ = container_.read(purchaseOrderRepositoryProvider)
                  ->watchLines(order_.id)
                  .listen([this](const std::vector<PoLine>& lines) { showLines(lines); }, [](std::exception_ptr) {});
}

QString PurchaseOrderCard::headText() const { return head_->text(); }
QString PurchaseOrderCard::statusText() const { return status_->text(); }
QString PurchaseOrderCard::factsText() const { return facts_->text(); }
// Qt's isVisible is also false while a parent is hidden, so this is empty both for an order
// without lines and for a card not yet on screen.
QString PurchaseOrderCard::totalText() const { return totalRow_->isVisible() ? total_->text() : QString(); }

// Rebuilds the rows from nothing on each call. The copy in lines_ serves the item count in
// receiveOrder and the amount in payOrder, and lineTexts_ and lineEditButtons_ are refilled in
// step with the rows.
void PurchaseOrderCard::showLines(const std::vector<PoLine>& lines) {
  lines_ = lines;
  // A layout item taken out belongs to the caller, and deleting it does not delete its widget, so
  // both are deleted here. Otherwise the old rows would stay on the card beneath the new ones.
  while (QLayoutItem* item = lineRows_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  lineTexts_.clear();
  lineEditButtons_.clear();
  const bool draft = order_.status != kReceivedOrderStatus;
  if (lines.empty()) {
    auto* none = new QLabel(QStringLiteral("No items yet"), this);
    lineRows_->addWidget(none);
    lineTexts_ << none->text();
  }
  for (const PoLine& line : lines) {
    const SellUnit unit = sellUnitFromStorage(line.item ? line.item->sellUnit : QString());
    // A line whose item row is gone is still shown with its quantity and cost, since both are
    // stored on the line itself.
    const QString left = (line.item ? line.item->name : QStringLiteral("Deleted item")) + QStringLiteral(" × ") +
                         unit.formatQtyWithUnit(line.line.quantity) + QStringLiteral(" @ ") +
                         poMoney(container_, Money::fromRupees(line.line.unitCost));
    const QString value = poMoney(container_, poLineValue(line.line));
    auto* row = new QWidget(this);
    auto* rowLine = new QHBoxLayout(row);
    rowLine->setContentsMargins(0, 0, 0, 0);
    auto* leftLabel = new QLabel(left, row);
    leftLabel->setWordWrap(true);
    rowLine->addWidget(leftLabel, 1);
    rowLine->addWidget(new QLabel(value, row));
    if (draft) {
      auto* edit = new QPushButton(materialIcon(QStringLiteral("edit"), 16, IconStyle::outlined, QColor(0x61, 0x61, 0x61)),
                                   QString(), row);
      edit->setFlat(true);
      edit->setToolTip(QStringLiteral("Edit"));
      // The line is captured by value: a delivery during the dialog replaces lines_ and deletes
      // this row, and the edit must still know its line.
      connect(edit, &QPushButton::clicked, this, [self = QPointer(this), line] { spawn(editLine(self, line)); });
      rowLine->addWidget(edit);
      lineEditButtons_.push_back(edit);
    }
    lineRows_->addWidget(row);
    lineTexts_ << left + QStringLiteral(" | ") + value;
  }
  // Rows are rounded one by one, while poTotal is declared to round once, so the two can differ by
  // a paisa. Two lines of 0.1 at 0.14 show 0.01 each, yet their sum of 0.028 gives a total of
  // 0.03.
  total_->setText(poMoney(container_, poTotal(lines)));
  totalRow_->setVisible(!lines.empty());
  // The button exists only on a draft's card, hence the test for null.
  if (receive_) receive_->setEnabled(!lines.empty());
}

// The dialog starts from the line's own quantity and cost, not from the item's present cost price.
// Nothing is redrawn here; the stream of lines brings the change back to showLines.
Task<void> PurchaseOrderCard::editLine(QPointer<PurchaseOrderCard> self, PoLine line) {
  const std::optional<PoLineInput> input =
      co_await showPoLineDialog(self.data(), line.item, line.line.quantity, line.line.unitCost, true);
  // The card may have gone or the dialog been cancelled during the wait; either way the line stays
  // as it was.
  if (!self || !input) co_return;
  const std::shared_ptr<PurchaseOrderRepository> orders = self->container_.read(purchaseOrderRepositoryProvider);
  // The quantity tells the two answers apart. Save in the dialog lets only quantities above 0
  // through, so anything else means that Remove was pressed.
  if (input->quantity > 0) {
    co_await orders->updateLine(line.line.id, input->quantity, input->cost);
  } else {
    co_await orders->removeLine(line.line.id);
  }
}

// Asks first, because receiving changes stock and cost prices and closes the order. The number in
// the question is that of the lines, not of the units: one line of 20 reads "1 item", three lines
// read "3 items".
Task<void> PurchaseOrderCard::receiveOrder(QPointer<PurchaseOrderCard> self) {
  const std::size_t count = self->lines_.size();
  const bool confirmed = co_await askToConfirm(
      self.data(), {.objectName = QStringLiteral("receiveOrderDialog"),
                    .title = QStringLiteral("Receive PO #%1?").arg(self->order_.id),
                    .text = QStringLiteral("Adds %1 item%2 to stock and updates cost prices. The order can no longer "
                                           "be edited.")
                                .arg(count)
                                .arg(count == 1 ? QString() : QStringLiteral("s")),
                    .confirm = QStringLiteral("Receive")});
  if (!self || !confirmed) co_return;
  ProviderContainer* container = &self->container_;
  const bool received = co_await container->read(purchaseOrderRepositoryProvider)
                            ->receive(self->order_.id, currentStaffName(*container));
  // The repository gives false when it refuses, for example when the order was received elsewhere
  // while the question was open, and then no success message appears.
  if (received && self) showAppSnackBar(QStringLiteral("Purchase received — stock updated"), kSnackBarGreen);
}

// Only the question is handled here. The repository checks the status again, so an order received
// meanwhile is not deleted.
Task<void> PurchaseOrderCard::deleteOrder(QPointer<PurchaseOrderCard> self) {
  const bool confirmed =
      co_await askToConfirm(self.data(), {.objectName = QStringLiteral("deleteOrderDialog"),
                                          .title = QStringLiteral("Delete PO #%1?").arg(self->order_.id),
                                          .text = QStringLiteral("This draft and its items will be removed. Stock "
                                                                 "is not affected."),
                                          .confirm = QStringLiteral("Delete")});
  if (!self || !confirmed) co_return;
  co_await self->container_.read(purchaseOrderRepositoryProvider)->deleteDraft(self->order_.id);
}

// Both fields start with the stored texts and both are written on Save, so a text the user empties
// is cleared in the order.
Task<void> PurchaseOrderCard::editDetails(QPointer<PurchaseOrderCard> self) {
  QPointer<QDialog> dialog = new QDialog(self);
  dialog->setObjectName(QStringLiteral("poDetailsDialog"));
  dialog->setWindowTitle(QStringLiteral("PO #%1").arg(self->order_.id));
  auto* column = new QVBoxLayout(dialog);
  auto* title = new QLabel(dialog->windowTitle(), dialog);
  setTextStyle(title, TextStyle::titleLarge);
  column->addWidget(title);
  auto* form = new QFormLayout;
  form->setRowWrapPolicy(QFormLayout::WrapAllRows);
  auto* invoice = new QLineEdit(self->order_.invoiceNo.value_or(QString()), dialog);
  invoice->setObjectName(QStringLiteral("poInvoiceField"));
  invoice->setMinimumWidth(kPoLineFormWidth);
  auto* notes = new QLineEdit(self->order_.notes.value_or(QString()), dialog);
  notes->setObjectName(QStringLiteral("poNotesField"));
  form->addRow(QStringLiteral("Supplier invoice / bill no."), invoice);
  form->addRow(QStringLiteral("Notes"), notes);
  column->addLayout(form);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  QPushButton* cancel = poButton(QStringLiteral("Cancel"), ButtonKind::text, dialog);
  QPushButton* save = poButton(QStringLiteral("Save"), ButtonKind::filled, dialog);
  buttons->addWidget(cancel);
  buttons->addWidget(save);
  column->addLayout(buttons);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  QObject::connect(save, &QPushButton::clicked, dialog, &QDialog::accept);
  invoice->setFocus();
  const int code = co_await awaitDialog(dialog);
  // The dialog is a child of the card and is destroyed with it, so it is tested before its fields
  // are read.
  if (!dialog) co_return;
  // The texts are copied out before deleteLater, because the dialog and its fields may be gone
  // once the coroutine waits for the database.
  const QString invoiceText = invoice->text();
  const QString notesText = notes->text();
  dialog->deleteLater();
  // Cancel and closing the dialog both end here, after the dialog has been released, with nothing
  // written.
  if (code != QDialog::Accepted || !self) co_return;
  co_await self->container_.read(purchaseOrderRepositoryProvider)->updateDetails(self->order_.id, invoiceText, notesText);
}

// Uses the supplier the card was given and looks it up by the order's supplierId only when there
// was none. If the supplier cannot be found, no dialog opens. The payment dialog gets the order's
// total and id along with the supplier.
Task<void> PurchaseOrderCard::payOrder(QPointer<PurchaseOrderCard> self) {
  ProviderContainer* container = &self->container_;
  std::optional<Supplier> supplier = self->supplier_;
  if (!supplier) {
    supplier = co_await container->read(supplierRepositoryProvider)->getById(self->order_.supplierId);
  }
  // The lookup may have waited, so the card is tested again before its lines and order are read.
  if (!self || !supplier) co_return;
  co_await showSupplierPaymentDialog(self.data(), container, *supplier, poTotal(self->lines_), self->order_.id);
}

// Each change of the search text starts a new search with the next generation number, and the
// constructor starts the first one with no text, so the list is filled before anything is typed.
// Choosing a row closes the dialog as accepted, with the item in chosen_.
PoItemPickerDialog::PoItemPickerDialog(ProviderContainer& container, QWidget* parent)
    : QDialog(parent), container_(container) {
  setObjectName(QStringLiteral("poItemPickerDialog"));
  setWindowTitle(QStringLiteral("Add item"));
  setMaximumSize(kPoPickerWidth, kPoPickerHeight);
  resize(kPoPickerWidth, kPoPickerHeight);
  auto* column = new QVBoxLayout(this);
  search_ = new QLineEdit(this);
  search_->setPlaceholderText(QStringLiteral("Search item name or code"));
  search_->addAction(materialIcon(QStringLiteral("search"), 18, IconStyle::outlined, QColor(0x75, 0x75, 0x75)),
                     QLineEdit::LeadingPosition);
  column->addWidget(search_);
  list_ = new QListWidget(this);
  column->addWidget(list_, 1);
  empty_ = new QLabel(QStringLiteral("No matching items"), this);
  empty_->setVisible(false);
  column->addWidget(empty_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  QPushButton* cancel = poButton(QStringLiteral("Cancel"), ButtonKind::text, this);
  buttons->addWidget(cancel);
  column->addLayout(buttons);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(search_, &QLineEdit::textChanged, this,
          [this](const QString& text) { spawn(search(QPointer(this), text.trimmed(), ++generation_)); });
  connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* row) {
    // The row number is the index into items_, which holds because search clears both together and
    // fills the list in the order of items_.
    chosen_ = items_.at(static_cast<std::size_t>(list_->row(row)));
    accept();
  });
  search_->setFocus();
  spawn(search(QPointer(this), QString(), ++generation_));
}

QString PoItemPickerDialog::emptyText() const { return empty_->isVisible() ? empty_->text() : QString(); }

// Searches can overlap, and a slow old one may finish after a newer one. The generation sorts this
// out: if search 3 starts while search 2 waits, search 2 finds generation_ at 3 and leaves the
// list alone.
Task<void> PoItemPickerDialog::search(QPointer<PoItemPickerDialog> self, QString text, int generation) {
  // Emptied before the wait, so a row of the previous search cannot be chosen while the new one
  // runs.
  self->list_->clear();
  self->items_.clear();
  self->empty_->setVisible(false);
  std::vector<Item> found;
  try {
    found = co_await matchingItems(self->container_.read(appDatabaseProvider), text);
  } catch (...) {
    AppLog::w(QStringLiteral("Could not search the items"), std::current_exception());
  }
  // Only the newest search fills the list.
  if (!self || generation != self->generation_) co_return;
  self->items_ = std::move(found);
  for (const Item& item : self->items_) {
    QStringList facts;
    // The code is left out when the item has none, so the second line then begins with the stock.
    if (item.code && !item.code->isEmpty()) facts << *item.code;
    facts << stockFact(item);
    self->list_->addItem(item.name + QLatin1Char('\n') + facts.join(kPoFactSeparator));
  }
  self->empty_->setVisible(self->items_.empty());
}

// Serves both a new line and an existing one: an absent quantity leaves its field blank, and
// canRemove adds the Remove button. The answer is held in result_, which is set just before
// accept, so it counts only when the dialog was accepted.
PoLineDialog::PoLineDialog(std::optional<Item> item, std::optional<double> quantity, std::optional<double> cost,
                           bool canRemove, QWidget* parent)
    : QDialog(parent), item_(std::move(item)) {
  setObjectName(QStringLiteral("poLineDialog"));
  const SellUnit unit = sellUnitFromStorage(item_ ? item_->sellUnit : QString());
  const QString unitLabel = QString::fromUtf8(unit.shortLabel.data(), static_cast<qsizetype>(unit.shortLabel.size()));
  setWindowTitle(item_ ? item_->name : QStringLiteral("Item"));
  auto* column = new QVBoxLayout(this);
  auto* title = new QLabel(windowTitle(), this);
  title->setWordWrap(true);
  setTextStyle(title, TextStyle::titleLarge);
  column->addWidget(title);
  auto* form = new QFormLayout;
  form->setRowWrapPolicy(QFormLayout::WrapAllRows);
  quantity_ = new QLineEdit(quantity ? unit.formatQty(*quantity) : QString(), this);
  quantity_->setMinimumWidth(kPoLineFormWidth - 40);
  // Limits the characters, not the form: "1.2.3" can still be typed, so save has to parse the text
  // and may refuse it.
  quantity_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), quantity_));
  quantity_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  auto* quantityRow = new QHBoxLayout;
  quantityRow->addWidget(quantity_, 1);
  quantityRow->addWidget(new QLabel(unitLabel, this));
  form->addRow(QStringLiteral("Quantity"), quantityRow);
  // The given cost wins, then the item's cost price, then 0. A new line for an item costing 52.5
  // starts at "52.50"; a start of 0 leaves the field blank.
  const double startCost = cost ? *cost : (item_ && item_->costPrice ? *item_->costPrice : 0);
  cost_ = new QLineEdit(startCost > 0 ? QString::number(startCost, 'f', 2) : QString(), this);
  cost_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), cost_));
  cost_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  form->addRow(QStringLiteral("Cost per ") + unitLabel, cost_);
  auto* hint = new QLabel(QStringLiteral("Updates the item cost price when received"), this);
  setTextStyle(hint, TextStyle::bodySmall);
  form->addRow(hint);
  column->addLayout(form);
  error_ = poErrorLine(this);
  column->addWidget(error_);
  auto* buttons = new QHBoxLayout;
  if (canRemove) {
    remove_ = poButton(QStringLiteral("Remove"), ButtonKind::text, this);
    remove_->setStyleSheet(QStringLiteral("color: #C62828;"));
    buttons->addWidget(remove_);
    // Skips the checks in save, since the typed quantity and cost do not matter for a line that
    // goes.
    connect(remove_, &QPushButton::clicked, this, [this] {
      result_ = PoLineInput{};
      accept();
    });
  }
  buttons->addStretch();
  QPushButton* cancel = poButton(QStringLiteral("Cancel"), ButtonKind::text, this);
  save_ = poButton(QStringLiteral("Save"), ButtonKind::filled, this);
  buttons->addWidget(cancel);
  buttons->addWidget(save_);
  column->addLayout(buttons);
  // Enter saves: Save is the one default button.
  for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(false);
  save_->setDefault(true);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(save_, &QPushButton::clicked, this, &PoLineDialog::save);
  quantity_->setFocus();
}

QString PoLineDialog::errorText() const { return error_->isVisible() ? error_->text() : QString(); }

// Checks the quantity first, then whole units, then the cost, and shows only the first problem.
// The dialog stays open until all three pass, and a later successful try hides the old message
// again.
void PoLineDialog::save() {
  bool quantityRead = false;
  const double quantity = quantity_->text().trimmed().toDouble(&quantityRead);
  const SellUnit unit = sellUnitFromStorage(item_ ? item_->sellUnit : QString());
  const QString costText = cost_->text().trimmed();
  // A blank cost is allowed and stands for no cost, while text that cannot be read as an amount
  // gives none and is refused below.
  const std::optional<Money> cost = costText.isEmpty() ? std::optional(Money()) : typedAmount(costText);
  QString error;
  if (!quantityRead || !(quantity > 0)) {
    error = QStringLiteral("Enter a quantity");
  } else if (!unit.isDecimal && quantity != std::floor(quantity)) {
    error = QString::fromUtf8(unit.label.data(), static_cast<qsizetype>(unit.label.size())) +
            QStringLiteral(" must be a whole number");
  } else if (!cost) {
    // A mistyped cost is never taken as 0: receiving would write it as the cost price.
    error = QStringLiteral("Cost must be a number");
  }
  error_->setText(error);
  error_->setVisible(!error.isEmpty());
  if (!error.isEmpty()) return;
  result_ = PoLineInput{.cost = cost->rupees(), .quantity = quantity};
  accept();
}

// Gives none when the user cancels and also when the parent is destroyed during the wait, as the
// dialog goes with it.
Task<std::optional<Item>> showItemPickerDialog(QPointer<QWidget> parent, ProviderContainer* container) {
  QPointer<PoItemPickerDialog> dialog = new PoItemPickerDialog(*container, parent);
  const int code = co_await awaitDialog(dialog.data());
  if (!dialog) co_return std::nullopt;
  // Copied out before the dialog is released; the caller gets an item of its own.
  const std::optional<Item> chosen = code == QDialog::Accepted ? dialog->chosen() : std::nullopt;
  dialog->deleteLater();
  co_return chosen;
}

// Gives none for a cancelled or destroyed dialog. A Remove also arrives as a result, so a caller
// that passes canRemove must look at the quantity.
Task<std::optional<PoLineInput>> showPoLineDialog(QPointer<QWidget> parent, std::optional<Item> item,
                                                  std::optional<double> quantity, std::optional<double> cost,
                                                  bool canRemove) {
  QPointer<PoLineDialog> dialog = new PoLineDialog(std::move(item), quantity, cost, canRemove, parent);
  const int code = co_await awaitDialog(dialog.data());
  if (!dialog) co_return std::nullopt;
  const std::optional<PoLineInput> result = code == QDialog::Accepted ? dialog->result() : std::nullopt;
  dialog->deleteLater();
  co_return result;
}

// Runs two dialogs in turn, first the item and then its quantity and cost, and writes nothing
// unless both are answered. The container is a plain pointer and has to outlive both waits.
Task<void> addItemToPo(QPointer<QWidget> parent, ProviderContainer* container, std::int64_t orderId) {
  if (!parent) co_return;
  // Over the window, so the dialogs outlive a card drawn again meanwhile.
  const QPointer<QWidget> window = parent->window();
  const std::optional<Item> item = co_await showItemPickerDialog(window, container);
  if (!item || !window) co_return;
  // No cost is passed, so the dialog suggests the item's cost price, and without an existing line
  // there is nothing to remove.
  const std::optional<PoLineInput> input = co_await showPoLineDialog(window, item, std::nullopt, std::nullopt, false);
  if (!input || !(input->quantity > 0)) co_return;
  // An item already on the order does not get a second line: adding 5 to a line of 20 makes it 25,
  // at the cost just entered.
  co_await container->read(purchaseOrderRepositoryProvider)->addLine(orderId, item->id, input->quantity, input->cost);
}

}  // namespace morvado

namespace morvado {

// Keeps the cards whose order and supplier are unchanged, so they need not load their lines again.
// With cards 7 and 8 on screen and orders 9 and 8 coming in, 9 gets a new card, 8 is reused if
// equal, and 7 goes. The list ends up in the order of orders.
void showPurchaseOrderCards(QVBoxLayout* list, ProviderContainer& container, const std::vector<PurchaseOrder>& orders,
                            const std::function<std::optional<Supplier>(const PurchaseOrder&)>& supplierOf,
                            QWidget* parent) {
  std::map<std::int64_t, PurchaseOrderCard*> kept;
  while (QLayoutItem* item = list->takeAt(0)) {
    // Deleting the layout item leaves the card itself alive, so it can be put back below.
    if (auto* card = qobject_cast<PurchaseOrderCard*>(item->widget())) kept[card->order().id] = card;
    delete item;
  }
  for (const PurchaseOrder& order : orders) {
    const std::optional<Supplier> supplier = supplierOf(order);
    const auto found = kept.find(order.id);
    // Both are compared because the card draws them only in its constructor; a renamed supplier or
    // a changed status therefore needs a new card.
    if (found != kept.end() && found->second->order() == order && found->second->supplier() == supplier) {
      list->addWidget(found->second);
      // Taking the reused card out of the map leaves only the cards to be removed, including old
      // ones that were just replaced.
      kept.erase(found);
      continue;
    }
    list->addWidget(new PurchaseOrderCard(container, order, supplier, parent));
  }
  for (const auto& [id, card] : kept) {
    // Hidden at once, because deleteLater waits for the event loop and a card no longer in the
    // layout would remain painted until then.
    card->hide();
    card->deleteLater();
  }
}

}  // namespace morvado
