/*
 * Builds one supplier's page and keeps it in step with three watched lists: balances, orders and
 * payments. The constructor lays out all widgets first and subscribes last, because the listeners
 * write into those widgets. The last balance row is kept in shown_, which the edit, activate,
 * delete and pay actions need before they do anything. Actions write through the repositories or
 * open dialogs and leave the page's texts alone; new figures arrive through the watches. The
 * longer actions are static coroutines holding a QPointer, so that they can notice when the screen
 * is destroyed while they wait.
 */
#include "features/purchases/presentation/supplier_detail_screen.h"

#include "core/router/go_router_provider.h"
#include "core/l10n/currency_notifier.h"
#include "core/services/url_launcher.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/card.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/list_screen_frame.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"
#include "features/purchases/data/purchase_order_repository.h"
#include "features/purchases/presentation/purchase_order_card.h"
#include "features/purchases/presentation/supplier_dialogs.h"
#include "features/purchases/presentation/supplier_stat.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace morvado {

namespace {

// Below half a paisa a balance counts as settled.
constexpr double kDetailSettledBelow = 0.005;

// Adds a scrollable tab and returns the layout that its rows go into. The label for an empty list
// comes back through none, so the caller can show or hide it as the list changes.
QVBoxLayout* supplierTab(QTabWidget* tabs, const QString& title, QLabel** none, const QString& noneText) {
  auto* scroll = new QScrollArea(tabs);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* page = new QWidget(scroll);
  scroll->setWidget(page);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 8, 0, 8);
  column->setSpacing(8);
  *none = new QLabel(noneText, page);
  (*none)->setAlignment(Qt::AlignCenter);
  column->addWidget(*none);
  // Rows get a layout of their own, so clearing them leaves the label above and the stretch below
  // in place. The stretch keeps a short list at the top of the tab.
  auto* rows = new QVBoxLayout;
  rows->setSpacing(8);
  column->addLayout(rows);
  column->addStretch();
  tabs->addTab(scroll, title);
  return rows;
}

}  // namespace

// Takes only the id, as the supplier itself arrives with the balances. The container is kept by
// reference and must outlive the screen.
SupplierDetailScreen::SupplierDetailScreen(ProviderContainer& container, std::int64_t supplierId, QWidget* parent)
    : QWidget(parent), container_(container), supplierId_(supplierId) {
  ListScreenFrame frame(this);
  QVBoxLayout* outer = frame.layout();
  title_ = frame.addHeader(QStringLiteral("Supplier"));
  title_->setWordWrap(true);
  edit_ = new QPushButton(materialIcon(QStringLiteral("edit"), 20, IconStyle::outlined, QColor(0x61, 0x61, 0x61)),
                          QString(), this);
  edit_->setFlat(true);
  edit_->setToolTip(QStringLiteral("Edit"));
  menu_ = new QToolButton(this);
  menu_->setIcon(materialIcon(QStringLiteral("more_vert"), 20, IconStyle::outlined, QColor(0x61, 0x61, 0x61)));
  menu_->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(menu_);
  toggleActive_ = menu->addAction(QStringLiteral("Deactivate"));
  delete_ = menu->addAction(QStringLiteral("Delete"));
  menu_->setMenu(menu);
  frame.addToHeader(edit_);
  frame.addToHeader(menu_);

  // The note and the content share the space under the header; showBalances makes exactly one of
  // them visible.
  state_ = centredNote(QString(), this);
  outer->addWidget(state_, 1);

  content_ = new QWidget(this);
  content_->setVisible(false);
  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(24, 12, 24, 16);
  column->setSpacing(12);
  auto* header = new Card(content_);
  auto* headerColumn = new QVBoxLayout(header);
  headerColumn->setContentsMargins(16, 12, 16, 12);
  auto* stats = new QHBoxLayout;
  purchased_ = addSupplierStat(stats, QStringLiteral("Purchased"), header);
  paid_ = addSupplierStat(stats, QStringLiteral("Paid"), header);
  balance_ = addSupplierStat(stats, QStringLiteral("You owe"), header);
  // The caption has no pointer of its own, so it is looked up by object name. The last match
  // belongs to the stat added last, so this must stay directly after the balance stat; another
  // stat added in between would have its caption overwritten instead.
  balanceCaption_ = header->findChildren<QLabel*>(QStringLiteral("supplierStatCaption")).last();
  headerColumn->addLayout(stats);
  opening_ = new QLabel(header);
  setTextStyle(opening_, TextStyle::bodySmall);
  opening_->setAlignment(Qt::AlignCenter);
  headerColumn->addWidget(opening_);
  headerColumn->addWidget(new Divider(header));
  details_ = new QVBoxLayout;
  details_->setSpacing(4);
  headerColumn->addLayout(details_);
  column->addWidget(header);

  auto* actions = new QHBoxLayout;
  newOrder_ = new QPushButton(QStringLiteral("New purchase order"), content_);
  setButtonKind(newOrder_, ButtonKind::filled);
  pay_ = new QPushButton(QStringLiteral("Record payment"), content_);
  setButtonKind(pay_, ButtonKind::outlined);
  actions->addWidget(newOrder_, 1);
  actions->addWidget(pay_, 1);
  column->addLayout(actions);
  tabs_ = new QTabWidget(content_);
  orders_ = supplierTab(tabs_, QStringLiteral("Purchase orders"), &noOrders_, QStringLiteral("No purchase orders yet"));
  payments_ = supplierTab(tabs_, QStringLiteral("Payments"), &noPayments_, QStringLiteral("No payments recorded"));
  column->addWidget(tabs_, 1);
  outer->addWidget(content_, 1);

  // The coroutines started below take this guarded pointer rather than a bare this, because they
  // go on after waits during which the screen may be deleted.
  QPointer<SupplierDetailScreen> self(this);
  connect(edit_, &QPushButton::clicked, this, [this] {
    // Before the first matching balance row, and again once the supplier is gone, shown_ is empty
    // and the click does nothing. The dialog takes the supplier by value, so a later balance
    // update does not change the form being edited.
    if (shown_) spawn(showSupplierEditDialog(QPointer<QWidget>(this), &container_, shown_->supplier));
  });
  connect(toggleActive_, &QAction::triggered, this, [this] {
    // Asks for the opposite of the state last shown. The menu text is not changed here;
    // showSupplier sets it when the balances deliver the row again.
    if (shown_) spawn(container_.read(supplierRepositoryProvider)->setActive(supplierId_, !shown_->supplier.isActive));
  });
  connect(delete_, &QAction::triggered, this, [self] { spawn(deleteSupplier(self)); });
  connect(newOrder_, &QPushButton::clicked, this, [self] { spawn(newOrder(self)); });
  connect(pay_, &QPushButton::clicked, this, [this] {
    if (!shown_) return;
    const Money balance = shown_->balance();
    // Only a positive balance is proposed as the amount: 300 owed is passed on as 300, while a
    // settled account or an advance passes none and leaves the field blank. The last argument is
    // empty because a payment started here belongs to no particular order.
    spawn(showSupplierPaymentDialog(QPointer<QWidget>(this), &container_, shown_->supplier,
                                    balance.paise() > 0 ? std::optional(balance) : std::nullopt, std::nullopt));
  });

  // Puts the page into its empty state, then blanks the note. Otherwise it would claim that the
  // supplier was not found before the first balances have arrived.
  showBalances({});
  state_->setText(QString());
  // A failed balances watch is treated like an empty list, which clears shown_ and hides the
  // actions. The two watches after it ignore errors, so their tabs keep the rows they already
  // have.
  balancesWatch_ = container_.read(supplierRepositoryProvider)
                       ->watchBalances()
                       .listen([this](const std::vector<SupplierBalance>& rows) { showBalances(rows); },
                               [this](std::exception_ptr) { showBalances({}); });
  ordersWatch_ = container_.read(purchaseOrderRepositoryProvider)
                     ->watchOrders(supplierId_)
                     .listen([this](const std::vector<PurchaseOrder>& rows) { showOrders(rows); },
                             [](std::exception_ptr) {});
  paymentsWatch_ = container_.read(supplierRepositoryProvider)
                       ->watchPayments(supplierId_)
                       .listen([this](const std::vector<SupplierPayment>& rows) { showPayments(rows); },
                               [](std::exception_ptr) {});
}

QString SupplierDetailScreen::titleText() const { return title_->text(); }

// isVisible also depends on the parents, so this is empty until the screen itself is shown, even
// when a note is set. The opening balance text below follows the same rule.
QString SupplierDetailScreen::stateText() const { return state_->isVisible() ? state_->text() : QString(); }

QString SupplierDetailScreen::openingBalanceText() const { return opening_->isVisible() ? opening_->text() : QString(); }

QStringList SupplierDetailScreen::statValues() const {
  return {purchased_->text(), paid_->text(), balance_->text(), balanceCaption_->text()};
}

// Picks this supplier out of the full list and switches the page between content and note. Without
// a match it also resets shown_, so that no action can work on a supplier that is no longer
// listed.
void SupplierDetailScreen::showBalances(const std::vector<SupplierBalance>& balances) {
  const auto found = std::find_if(balances.begin(), balances.end(),
                                  [this](const SupplierBalance& row) { return row.supplier.id == supplierId_; });
  const bool there = found != balances.end();
  content_->setVisible(there);
  edit_->setVisible(there);
  menu_->setVisible(there);
  state_->setVisible(!there);
  if (!there) {
    shown_.reset();
    title_->setText(QStringLiteral("Supplier"));
    state_->setText(QStringLiteral("Supplier not found"));
    return;
  }
  showSupplier(*found);
}

// Redraws the header card from one row. It runs again for every balances update that contains the
// supplier, so each value is set anew and the detail rows are rebuilt from scratch.
void SupplierDetailScreen::showSupplier(const SupplierBalance& row) {
  shown_ = row;
  const Supplier& supplier = row.supplier;
  const CurrencyFormatter currency = container_.read(currencyFormatterProvider);
  title_->setText(supplier.name);
  toggleActive_->setText(supplier.isActive ? QStringLiteral("Deactivate") : QStringLiteral("Activate"));
  purchased_->setText(currency.format(row.purchased.rupees()));
  paid_->setText(currency.format(row.paid.rupees()));
  const double balance = row.balance().rupees();
  // The amount is shown without its sign and the caption carries the direction: -250 appears as
  // 250 under "Advance", and 250 as 250 under "You owe".
  balance_->setText(currency.format(std::abs(balance)));
  balanceCaption_->setText(balance < 0 ? QStringLiteral("Advance") : QStringLiteral("You owe"));
  // Red marks a balance above the settled limit; zero and advances are green. With 0.01 owed the
  // text is already red.
  balance_->setStyleSheet(balance > kDetailSettledBelow ? QStringLiteral("color: #C62828;")
                                                        : QStringLiteral("color: #2E7D32;"));
  opening_->setText(QStringLiteral("Includes opening balance ") + currency.format(supplier.openingBalance));
  // An opening balance of zero hides the line instead of showing a zero amount.
  opening_->setVisible(supplier.openingBalance != 0);

  // The rows and detailTexts_ are emptied together, since the lambda below adds to both and they
  // must list the same details in the same order.
  clearListRows(details_);
  detailTexts_.clear();
  // Adds one icon-and-text row. A phone number becomes a button that opens a tel: link; other
  // details are wrapping labels. The click handler copies the text, because it runs long after
  // this call has returned.
  auto info = [&](const QString& icon, const QString& text, bool isPhone = false) {
    auto* row = new QWidget(content_);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(new MaterialIcon(icon, 18, IconStyle::outlined, row));
    if (isPhone) {
      auto* phone = new QPushButton(text, row);
      setButtonKind(phone, ButtonKind::text);
      connect(phone, &QPushButton::clicked, this,
              [this, text] { spawn(container_.read(urlLauncherProvider)->openExternal(QStringLiteral("tel:") + text)); });
      line->addWidget(phone);
      line->addStretch();
    } else {
      auto* label = new QLabel(text, row);
      label->setWordWrap(true);
      line->addWidget(label, 1);
    }
    details_->addWidget(row);
    detailTexts_ << text;
  };
  // Only details that hold a value get a row, so the number of rows differs between suppliers. The
  // calls fix the order on the page.
  if (supplier.contactPerson) info(QStringLiteral("person"), *supplier.contactPerson);
  if (supplier.phone) info(QStringLiteral("call"), *supplier.phone, true);
  if (supplier.email) info(QStringLiteral("mail"), *supplier.email);
  if (supplier.gstin) info(QStringLiteral("badge"), QStringLiteral("GSTIN ") + *supplier.gstin);
  if (supplier.address) info(QStringLiteral("location_on"), *supplier.address);
  if (supplier.notes) info(QStringLiteral("notes"), *supplier.notes);
}

void SupplierDetailScreen::showOrders(const std::vector<PurchaseOrder>& orders) {
  // The lookup returns no supplier for any order, so the cards are given none; the page already
  // names the one they all belong to.
  showPurchaseOrderCards(
      orders_, container_, orders, [](const PurchaseOrder&) { return std::optional<Supplier>(); }, this);
  noOrders_->setVisible(orders.empty());
}

// Rebuilds the whole tab on each update. The rows, paymentTexts_ and paymentDeletes_ are filled in
// one loop, so the same index refers to the same payment in all three.
void SupplierDetailScreen::showPayments(const std::vector<SupplierPayment>& payments) {
  const CurrencyFormatter currency = container_.read(currencyFormatterProvider);
  clearListRows(payments_);
  paymentTexts_.clear();
  // These pointers belong to the rows just cleared, so they must be dropped with them.
  paymentDeletes_.clear();
  for (const SupplierPayment& payment : payments) {
    // Date and mode are always present; note and staff name are added only when set, so the joined
    // text has no empty parts between its dots.
    QStringList facts{poDateText(payment.paidAt), payment.paymentMode};
    if (payment.note) facts << *payment.note;
    if (payment.staffName) facts << QStringLiteral("by ") + *payment.staffName;
    auto* card = new Card(this);
    auto* line = new QHBoxLayout(card);
    line->setContentsMargins(12, 8, 12, 8);
    line->addWidget(new MaterialIcon(QStringLiteral("payments"), 20, IconStyle::outlined, card));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* amount = new QLabel(currency.format(payment.amount), card);
    setTextStyle(amount, TextStyle::titleSmall);
    auto* factsLabel = new QLabel(facts.join(QStringLiteral(" · ")), card);
    factsLabel->setWordWrap(true);
    setTextStyle(factsLabel, TextStyle::bodySmall);
    texts->addWidget(amount);
    texts->addWidget(factsLabel);
    line->addLayout(texts, 1);
    auto* remove = new QPushButton(materialIcon(QStringLiteral("delete"), 20, IconStyle::outlined, QColor(0xC6, 0x28, 0x28)),
                                   QString(), card);
    remove->setFlat(true);
    remove->setToolTip(QStringLiteral("Delete payment"));
    // The payment is copied into the handler, since the list passed in is only borrowed for this
    // call and the click comes later.
    connect(remove, &QPushButton::clicked, this,
            [self = QPointer(this), payment] { spawn(deletePayment(self, payment)); });
    line->addWidget(remove);
    payments_->addWidget(card);
    paymentTexts_ << amount->text() + QStringLiteral(" | ") + factsLabel->text();
    paymentDeletes_.push_back(remove);
  }
  noPayments_->setVisible(payments.empty());
}

// Reads the cards back from the layout instead of keeping a second list, so the result matches
// what is on the page. A row widget of another type would give a null entry.
std::vector<PurchaseOrderCard*> SupplierDetailScreen::orderCards() const {
  std::vector<PurchaseOrderCard*> cards;
  for (int i = 0; i < orders_->count(); ++i) cards.push_back(qobject_cast<PurchaseOrderCard*>(orders_->itemAt(i)->widget()));
  return cards;
}

// Must be started with a living screen, as self is used before the first wait. The title is put
// together before the dialog opens, while shown_ is known to be filled.
Task<void> SupplierDetailScreen::deleteSupplier(QPointer<SupplierDetailScreen> self) {
  if (!self->shown_) co_return;
  const bool confirmed = co_await askToConfirm(
      self.data(), {.objectName = QStringLiteral("deleteSupplierDialog"),
                    .title = QStringLiteral("Delete ") + self->shown_->supplier.name + QStringLiteral("?"),
                    .text = QStringLiteral("Only suppliers without orders or payments can be deleted."),
                    .confirm = QStringLiteral("Delete")});
  // The screen may have gone while the question was open, so self is tested before the answer is
  // used.
  if (!self || !confirmed) co_return;
  ProviderContainer* container = &self->container_;
  // The repository decides whether deletion is possible and answers with a bool. True leaves the
  // page; false keeps it open and points to deactivation.
  const bool deleted = co_await container->read(supplierRepositoryProvider)->deleteSupplier(self->supplierId_);
  if (!self) co_return;
  if (deleted) {
    container->read(goRouterProvider)->pop();
  } else {
    showAppSnackBar(QStringLiteral("This supplier has orders or payments — deactivate instead to keep history."),
                    QColor(0x32, 0x32, 0x32));
  }
}

// Creates the order first, because addItemToPo needs its id. If the screen goes away during the
// creation, the order remains and no item is asked for.
Task<void> SupplierDetailScreen::newOrder(QPointer<SupplierDetailScreen> self) {
  ProviderContainer* container = &self->container_;
  const std::int64_t id = co_await container->read(purchaseOrderRepositoryProvider)->create(self->supplierId_);
  if (!self) co_return;
  co_await addItemToPo(self.data(), container, id);
}

// The payment is taken by value, so it stays valid in the coroutine across the wait for the
// answer. The row is not removed here; the payments watch redraws the list.
Task<void> SupplierDetailScreen::deletePayment(QPointer<SupplierDetailScreen> self, SupplierPayment payment) {
  const QString amount = self->container_.read(currencyFormatterProvider).format(payment.amount);
  const bool confirmed = co_await askToConfirm(
      self.data(), {.objectName = QStringLiteral("deletePaymentDialog"),
                    .title = QStringLiteral("Delete this payment?"),
                    .text = amount + QStringLiteral(" on ") + poDateText(payment.paidAt) +
                            QStringLiteral(" will be added back to the balance owed."),
                    .confirm = QStringLiteral("Delete")});
  if (!self || !confirmed) co_return;
  co_await self->container_.read(supplierRepositoryProvider)->deletePayment(payment.id);
}

namespace {

// Each step waits for the one before it, since the payment and the order need the id that save
// returns. The amounts are in paise: 500'000 is 5,000 rupees of opening balance and 200'000 is
// 2,000 rupees paid.
Task<void> addSampleSupplier(ProviderContainer* container, std::int64_t* id) {
  const std::shared_ptr<SupplierRepository> suppliers = container->read(supplierRepositoryProvider);
  *id = co_await suppliers->save({.name = QStringLiteral("Sharma Traders"),
                                  .contactPerson = QStringLiteral("Ravi Sharma"),
                                  .phone = QStringLiteral("98400 12345"),
                                  .gstin = QStringLiteral("33ABCDE1234F1Z5"),
                                  .address = QStringLiteral("12 Anna Salai, Chennai"),
                                  .openingBalance = Money::fromPaise(500'000)});
  co_await suppliers->addPayment({.supplierId = *id,
                                  .amount = Money::fromPaise(200'000),
                                  .paymentMode = QStringLiteral("UPI"),
                                  .paidAt = container->read(clockProvider)->now(),
                                  .note = QStringLiteral("March dues")});
  co_await container->read(purchaseOrderRepositoryProvider)->create(*id);
}

const ShotRegistration kSupplierDetailShot{
    "supplier-detail", [](ProviderContainer& c, const ShotOptions&) {
      // The first supplier of a fresh database has id 1; the sample makes it.
      auto* screen = new SupplierDetailScreen(c, 1);
      // The coroutine writes the id through a raw pointer. The setup callback shares ownership of
      // the number, so it stays alive for as long as the callback is kept.
      auto id = std::make_shared<std::int64_t>(0);
      // The screen is built before its supplier exists and fills in through its watches once this
      // callback has saved the sample.
      return ShotSubject{screen, [container = &c, id] { return addSampleSupplier(container, id.get()); }};
    }};

}  // namespace

}  // namespace morvado
