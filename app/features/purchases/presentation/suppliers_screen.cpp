/*
 * Shows supplier balances as three summary figures and a filtered list of rows. The constructor
 * builds the widgets and then listens to the balances; each new set is stored in balances_ and
 * showSuppliers redraws from it. The search field and the two chips call the same method, so
 * filtering works on the stored set without another query. The figures cover the whole set,
 * whatever the filters hide. At the end, a registered shot opens the screen on sample data.
 */
#include "features/purchases/presentation/suppliers_screen.h"

#include "core/router/go_router_provider.h"
#include "core/l10n/currency_notifier.h"
#include "core/logging/error_text.h"
#include "core/widgets/card.h"
#include "core/widgets/list_screen_frame.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"
#include "features/purchases/data/purchase_order_repository.h"
#include "features/purchases/presentation/purchases_routes.h"
#include "features/purchases/presentation/supplier_dialogs.h"
#include "features/purchases/presentation/supplier_stat.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace morvado {

namespace {

const QString kNoSuppliersText = QStringLiteral(
    "No suppliers yet. Add the people you buy stock from to track purchase orders, payments and what you owe.");
// Below half a paisa a balance counts as settled.
constexpr double kSettledBelow = 0.005;

// The needle must already be lower case, since only the fields are lowered here; showSuppliers
// trims and lowers the search text first. Absent optional fields are skipped, and an empty needle
// matches every supplier.
bool supplierMatches(const Supplier& supplier, const QString& needle) {
  if (needle.isEmpty()) return true;
  for (const std::optional<QString>& field :
       {std::optional(supplier.name), supplier.phone, supplier.contactPerson, supplier.gstin}) {
    if (field && field->toLower().contains(needle)) return true;
  }
  return false;
}

}  // namespace

// The sign is carried by the caption alone, so the caller passes the amount formatted without one.
// A balance of -50 rupees gives the text for 50 with "advance", +50 gives the same text with "you
// owe", and 0 gives no amount and "Settled".
SupplierDueText supplierDueText(Money balance, const QString& formattedMagnitude) {
  if (std::abs(balance.rupees()) < kSettledBelow) return {.amount = QString(), .caption = QStringLiteral("Settled")};
  return {.amount = formattedMagnitude,
          .caption = balance.isNegative() ? QStringLiteral("advance") : QStringLiteral("you owe")};
}

SuppliersScreen::SuppliersScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
  ListScreenFrame frame(this);
  frame.addHeader(QStringLiteral("Suppliers"));
  orders_ = frame.addHeaderButton(QStringLiteral("receipt_long"), QStringLiteral("Purchase orders"));

  QVBoxLayout* column = frame.addScrollPage();
  state_ = centredNote(QStringLiteral("Loading…"), frame.page());
  column->addWidget(state_);
  content_ = new QWidget(frame.page());
  // Stays hidden until the first balances arrive, so that no empty figures or filters show beside
  // the loading note.
  content_->setVisible(false);
  auto* body = new QVBoxLayout(content_);
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(12);
  column->addWidget(content_);
  column->addStretch();

  auto* summary = new Card(content_);
  auto* stats = new QHBoxLayout(summary);
  stats->setContentsMargins(16, 12, 16, 12);
  suppliersStat_ = addSupplierStat(stats, QStringLiteral("Suppliers"), summary);
  owedStat_ = addSupplierStat(stats, QStringLiteral("Total you owe"), summary);
  openStat_ = addSupplierStat(stats, QStringLiteral("Open orders"), summary);
  body->addWidget(summary);

  search_ = new QLineEdit(content_);
  search_->setPlaceholderText(QStringLiteral("Search name, phone, contact or GSTIN"));
  search_->addAction(materialIcon(QStringLiteral("search"), 18, IconStyle::outlined, QColor(0x75, 0x75, 0x75)),
                     QLineEdit::LeadingPosition);
  body->addWidget(search_);
  auto* chips = new QHBoxLayout;
  balanceDue_ = new QPushButton(QStringLiteral("Balance due"), content_);
  showInactive_ = new QPushButton(QStringLiteral("Show inactive"), content_);
  for (QPushButton* chip : {balanceDue_, showInactive_}) {
    setButtonKind(chip, ButtonKind::chip);
    chip->setCheckable(true);
    chips->addWidget(chip);
    // Both chips only trigger a redraw; showSuppliers reads their checked state itself, so there
    // is no separate filter state to keep in step.
    connect(chip, &QPushButton::toggled, this, [this] { showSuppliers(); });
  }
  chips->addStretch();
  body->addLayout(chips);
  list_ = new QVBoxLayout;
  list_->setSpacing(8);
  body->addLayout(list_);
  empty_ = centredNote(QString(), content_);
  body->addWidget(empty_);

  add_ = frame.addFootButton(QStringLiteral("add"), QStringLiteral("Add supplier"));

  connect(search_, &QLineEdit::textChanged, this, [this] { showSuppliers(); });
  connect(orders_, &QPushButton::clicked, this,
          [this] { container_.read(goRouterProvider)->push(purchaseOrdersLocation()); });
  // The form runs as a detached task that may outlast this screen, so it gets a QPointer, which
  // turns null when the screen is destroyed. The saved id is not used here: the list is redrawn
  // only from what the balance stream delivers.
  connect(add_, &QPushButton::clicked, this,
          [this] { spawn(showSupplierEditDialog(QPointer<QWidget>(this), &container_, std::nullopt)); });
  // Subscribed last, when every widget that showSuppliers touches exists. The callbacks use
  // `this`, so the subscription is held in a member and goes with the screen.
  watching_ = container_.read(supplierRepositoryProvider)
                  ->watchBalances()
                  .listen(
                      [this](const std::vector<SupplierBalance>& balances) {
                        balances_ = balances;
                        showSuppliers();
                      },
                      [this](std::exception_ptr failure) {
                        state_->setText(QStringLiteral("Could not load suppliers: ") + errorText(failure));
                      });
}

// Redraws everything from balances_: first the figures, then the rows from scratch. It can run at
// any time on the GUI thread, and before the first balances it does nothing.
void SuppliersScreen::showSuppliers() {
  if (!balances_) return;
  const CurrencyFormatter currency = container_.read(currencyFormatterProvider);
  state_->setVisible(false);
  content_->setVisible(true);
  int active = 0;
  int open = 0;
  Money owed;
  for (const SupplierBalance& row : *balances_) {
    active += row.supplier.isActive ? 1 : 0;
    open += row.openOrders;
    // Advances are left out rather than netted: balances of +500 and -200 rupees give 500 owed,
    // not 300, because money paid ahead to one supplier does not lower the debt to another.
    if (row.balance().paise() > 0) owed += row.balance();
  }
  suppliersStat_->setText(QString::number(active));
  owedStat_->setText(currency.format(owed.rupees()));
  // The label is reused between redraws, so the empty style is needed to take the red away once
  // nothing is owed.
  owedStat_->setStyleSheet(owed.paise() > 0 ? QStringLiteral("color: #C62828;") : QString());
  openStat_->setText(QString::number(open));

  clearListRows(list_);
  // Emptied together with the rows, since rowTexts_ has to match the cards in list_ one for one
  // and also decides whether the empty note shows.
  rowTexts_.clear();
  const QString needle = search_->text().trimmed().toLower();
  for (const SupplierBalance& row : *balances_) {
    const Supplier& supplier = row.supplier;
    if (!showInactive_->isChecked() && !supplier.isActive) continue;
    // The comparison is signed, so this chip hides advances as well as settled suppliers: +10
    // rupees stays, 0 and -10 go.
    if (balanceDue_->isChecked() && !(row.balance().rupees() > kSettledBelow)) continue;
    if (!supplierMatches(supplier, needle)) continue;
    QStringList facts;
    if (supplier.contactPerson) facts << *supplier.contactPerson;
    if (supplier.phone) facts << *supplier.phone;
    // Only a count of exactly 1 takes the singular: "0 orders", "1 order", "2 orders".
    facts << QStringLiteral("%1 order%2").arg(row.orders).arg(row.orders == 1 ? QString() : QStringLiteral("s"));
    if (row.openOrders > 0) facts << QStringLiteral("%1 open").arg(row.openOrders);
    const Money balance = row.balance();
    // The sign is dropped before formatting because the caption tells the direction.
    const SupplierDueText due =
        supplierDueText(balance, currency.format(std::abs(balance.rupees())));

    const auto [card, line] = makeListRow(QStringLiteral("supplierRow"), content_);
    line->addWidget(new MaterialIcon(QStringLiteral("local_shipping"), 22, IconStyle::outlined, card));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* name = new QLabel(supplier.name, card);
    QFont nameFont = name->font();
    nameFont.setWeight(QFont::DemiBold);
    // With "Show inactive" checked both kinds share the list, and the strike-through tells them
    // apart.
    nameFont.setStrikeOut(!supplier.isActive);
    name->setFont(nameFont);
    auto* factsLabel = new QLabel(facts.join(QStringLiteral(" · ")), card);
    factsLabel->setWordWrap(true);
    setTextStyle(factsLabel, TextStyle::bodySmall);
    texts->addWidget(name);
    texts->addWidget(factsLabel);
    line->addLayout(texts, 1);
    auto* dueColumn = new QVBoxLayout;
    dueColumn->setSpacing(0);
    // A settled supplier gets the caption alone, without an empty label above it.
    if (!due.amount.isEmpty()) {
      auto* amount = new QLabel(due.amount, card);
      setTextStyle(amount, TextStyle::titleSmall);
      amount->setStyleSheet(balance.isNegative() ? QStringLiteral("color: #2E7D32;") : QStringLiteral("color: #C62828;"));
      amount->setAlignment(Qt::AlignRight);
      dueColumn->addWidget(amount);
    }
    auto* caption = new QLabel(due.caption, card);
    setTextStyle(caption, TextStyle::bodySmall);
    caption->setAlignment(Qt::AlignRight);
    dueColumn->addWidget(caption);
    line->addLayout(dueColumn);
    fitListRowHeight(card);
    // The id is captured by value because `supplier` refers into balances_, which the next
    // delivery replaces.
    connect(card, &QPushButton::clicked, this,
            [this, id = supplier.id] { container_.read(goRouterProvider)->push(supplierLocation(id)); });
    list_->addWidget(card);
    // Mirrors what the card shows. A settled supplier with no contact, no phone, two orders and
    // none of them open reads "Name | 2 orders | Settled"; otherwise the amount and a space come
    // before the caption.
    rowTexts_ << supplier.name + QStringLiteral(" | ") + factsLabel->text() + QStringLiteral(" | ") +
                     (due.amount.isEmpty() ? due.caption : due.amount + QLatin1Char(' ') + due.caption);
  }
  // The first text is for a shop without suppliers at all. When suppliers exist but filters hide
  // them, including the case where all are inactive and that chip is off, the second one shows.
  empty_->setText(balances_->empty() ? kNoSuppliersText : QStringLiteral("No suppliers match."));
  empty_->setVisible(rowTexts_.isEmpty());
}

QStringList SuppliersScreen::statValues() const {
  return {suppliersStat_->text(), owedStat_->text(), openStat_->text()};
}

std::vector<QPushButton*> SuppliersScreen::rows() const {
  std::vector<QPushButton*> rows;
  // showSuppliers puts nothing but row cards into list_, so each layout item has a widget and the
  // order is that of rowTexts().
  for (int i = 0; i < list_->count(); ++i) rows.push_back(qobject_cast<QPushButton*>(list_->itemAt(i)->widget()));
  return rows;
}

// isVisible() is also false while a parent is hidden, so this gives an empty string before the
// first balances and while the screen itself is not shown.
QString SuppliersScreen::emptyText() const { return empty_->isVisible() ? empty_->text() : QString(); }

namespace {

// Fills the database with three suppliers that differ in what they have: an opening balance of
// 1'250'000 paise (12,500 rupees), a payment of 300'000 paise (3,000 rupees) without an order, and
// a purchase order. The saves are awaited in turn because the payment and the order need the ids
// they return.
Task<void> addSampleSuppliers(ProviderContainer* container) {
  const std::shared_ptr<SupplierRepository> suppliers = container->read(supplierRepositoryProvider);
  co_await suppliers->save({.name = QStringLiteral("Sharma Traders"),
                            .contactPerson = QStringLiteral("Ravi Sharma"),
                            .phone = QStringLiteral("98400 12345"),
                            .openingBalance = Money::fromPaise(1'250'000)});
  const std::int64_t dairy = co_await suppliers->save({.name = QStringLiteral("Aavin Dairy"),
                                                       .phone = QStringLiteral("044 2345 6789")});
  co_await suppliers->addPayment({.supplierId = dairy,
                                  .amount = Money::fromPaise(300'000),
                                  .paymentMode = QStringLiteral("UPI"),
                                  .paidAt = container->read(clockProvider)->now()});
  const std::int64_t old = co_await suppliers->save({.name = QStringLiteral("Metro Wholesale")});
  co_await container->read(purchaseOrderRepositoryProvider)->create(old);
  co_await suppliers->activeSuppliers();
}

const ShotRegistration kSuppliersShot{
    "suppliers", [](ProviderContainer& c) -> QWidget* { return new SuppliersScreen(c); }, addSampleSuppliers};

}  // namespace

}  // namespace morvado
