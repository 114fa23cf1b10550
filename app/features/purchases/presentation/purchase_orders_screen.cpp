/*
 * Lists purchase orders as cards under three filter chips and starts new ones. Two watches feed
 * one redraw, showOrders: the first replaces orders_, the second suppliersById_, and a chip press
 * changes filter_ and calls it too. Until the first orders arrive the redraw returns at once, so
 * the watches may answer in either order. The new-order flow writes through the repository and
 * then switches the filter, leaving the new card to the orders watch.
 */
#include "features/purchases/presentation/purchase_orders_screen.h"

#include "core/router/go_router_provider.h"
#include "core/logging/error_text.h"
#include "core/widgets/list_screen_frame.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"
#include "features/purchases/data/purchase_order_repository.h"
#include "features/purchases/data/supplier_repository.h"
#include "features/purchases/presentation/purchase_order_card.h"
#include "features/purchases/presentation/purchases_routes.h"
#include "features/purchases/presentation/supplier_picker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace morvado {

namespace {

const QString kNoOrdersText = QStringLiteral(
    "No purchase orders yet. Tap \"New purchase order\", pick a supplier and add items. Receiving the order adds "
    "the items to stock.");

}  // namespace

PurchaseOrdersScreen::PurchaseOrdersScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), filter_(kDraftOrderStatus) {
  ListScreenFrame frame(this);
  frame.addHeader(QStringLiteral("Purchase orders"));
  suppliers_ = frame.addHeaderButton(QStringLiteral("local_shipping"), QStringLiteral("Suppliers"));

  QVBoxLayout* column = frame.addScrollPage(12);
  QWidget* page = frame.page();
  state_ = centredNote(QStringLiteral("Loading…"), page);
  column->addWidget(state_);
  chipsRow_ = new QWidget(page);
  auto* chips = new QHBoxLayout(chipsRow_);
  chips->setContentsMargins(0, 0, 0, 0);
  chips->setSpacing(8);
  // Chips are made without text, since their labels carry counts that showOrders fills in. The
  // status is captured by value because the handler outlives this call.
  auto chip = [&](std::optional<QString> status) {
    auto* button = new QPushButton(chipsRow_);
    setButtonKind(button, ButtonKind::chip);
    // Qt flips a checkable button before it emits clicked, so pressing the active chip unchecks it
    // for a moment. showOrders then sets all three from filter_, which keeps exactly one checked.
    button->setCheckable(true);
    connect(button, &QPushButton::clicked, this, [this, status] { setFilter(status); });
    chips->addWidget(button);
    return button;
  };
  drafts_ = chip(kDraftOrderStatus);
  received_ = chip(kReceivedOrderStatus);
  all_ = chip(std::nullopt);
  chips->addStretch();
  chipsRow_->setVisible(false);
  column->addWidget(chipsRow_);
  list_ = new QVBoxLayout;
  list_->setSpacing(12);
  column->addLayout(list_);
  empty_ = centredNote(QString(), page);
  empty_->setVisible(false);
  column->addWidget(empty_);
  column->addStretch();

  newOrder_ = frame.addFootButton(QStringLiteral("add_shopping_cart"), QStringLiteral("New purchase order"));

  connect(suppliers_, &QPushButton::clicked, this, [this] { container_.read(goRouterProvider)->push(suppliersLocation()); });
  connect(newOrder_, &QPushButton::clicked, this, [this] { spawn(newOrder(QPointer(this))); });

  // Watches all orders whatever the filter, because the chip counts need them; changing the filter
  // then needs no new query. Both watches start after the widgets exist, since their callbacks
  // write to them.
  ordersWatch_ = container_.read(purchaseOrderRepositoryProvider)
                     ->watchOrders(std::nullopt)
                     .listen(
                         [this](const std::vector<PurchaseOrder>& orders) {
                           orders_ = orders;
                           showOrders();
                         },
                         [this](std::exception_ptr failure) {
                           state_->setText(QStringLiteral("Could not load orders: ") + errorText(failure));
                           state_->setVisible(true);
                         });
  balancesWatch_ = container_.read(supplierRepositoryProvider)
                       ->watchBalances()
                       .listen(
                           [this](const std::vector<SupplierBalance>& balances) {
                             // Rebuilt from empty, so a supplier missing from the new balances
                             // does not linger.
                             suppliersById_.clear();
                             for (const SupplierBalance& balance : balances) {
                               suppliersById_[balance.supplier.id] = balance.supplier;
                             }
                             showOrders();
                           },
                           [](std::exception_ptr) {});
}

void PurchaseOrdersScreen::setFilter(std::optional<QString> status) {
  filter_ = std::move(status);
  showOrders();
}

void PurchaseOrdersScreen::showOrders() {
  // No value means not loaded yet, which keeps the loading note up; an empty list counts as loaded
  // and goes on to the empty note.
  if (!orders_) return;
  state_->setVisible(false);
  chipsRow_->setVisible(true);
  int drafts = 0;
  // Whatever is not received counts as a draft, so the two counts add up to all: 5 orders with 2
  // received read Drafts (3), Received (2), All (5).
  for (const PurchaseOrder& order : *orders_) drafts += order.status != kReceivedOrderStatus ? 1 : 0;
  const int all = static_cast<int>(orders_->size());
  drafts_->setText(QStringLiteral("Drafts (%1)").arg(drafts));
  received_->setText(QStringLiteral("Received (%1)").arg(all - drafts));
  all_->setText(QStringLiteral("All (%1)").arg(all));
  drafts_->setChecked(filter_ == kDraftOrderStatus);
  received_->setChecked(filter_ == kReceivedOrderStatus);
  all_->setChecked(!filter_);

  std::vector<PurchaseOrder> shownOrders;
  for (const PurchaseOrder& order : *orders_) {
    const bool received = order.status == kReceivedOrderStatus;
    // With the drafts filter the left side is false, so orders that are not received match, the
    // same split as the counts above.
    if (!filter_ || (*filter_ == kReceivedOrderStatus) == received) shownOrders.push_back(order);
  }
  showPurchaseOrderCards(
      list_, container_, shownOrders,
      [this](const PurchaseOrder& order) {
        // Until the balances arrive, or for an unknown id, the card gets no supplier; the next
        // balances run this lookup again.
        const auto supplier = suppliersById_.find(order.supplierId);
        return supplier == suppliersById_.end() ? std::nullopt : std::optional(supplier->second);
      },
      this);
  const std::size_t shown = shownOrders.size();
  empty_->setText(orders_->empty() ? kNoOrdersText : QStringLiteral("Nothing here."));
  empty_->setVisible(shown == 0);
}

std::vector<PurchaseOrderCard*> PurchaseOrdersScreen::cards() const {
  std::vector<PurchaseOrderCard*> cards;
  for (int i = 0; i < list_->count(); ++i) cards.push_back(qobject_cast<PurchaseOrderCard*>(list_->itemAt(i)->widget()));
  return cards;
}

// isVisible is true only when the parents are shown too, so a screen not yet on display gives an
// empty string here.
QString PurchaseOrdersScreen::emptyText() const { return empty_->isVisible() ? empty_->text() : QString(); }

// The screen can be destroyed during a wait, so self is tested after each one and the container
// pointer is taken before the first. The order is stored before an item is chosen: backing out of
// the item picker leaves an empty draft, while backing out of the supplier picker stores nothing.
Task<void> PurchaseOrdersScreen::newOrder(QPointer<PurchaseOrdersScreen> self) {
  ProviderContainer* container = &self->container_;
  const std::optional<Supplier> supplier = co_await showSupplierPicker(self.data(), container);
  if (!supplier || !self) co_return;
  const std::int64_t id = co_await container->read(purchaseOrderRepositoryProvider)->create(supplier->id);
  if (!self) co_return;
  co_await addItemToPo(self.data(), container, id);
  if (self) self->setFilter(kDraftOrderStatus);
}

namespace {

// The supplier and items go in first because the orders and lines refer to their ids. One order
// stays a draft and the other is received, so both filters have a card.
Task<void> addSampleOrders(ProviderContainer* container) {
  const std::shared_ptr<AppDatabase> database = container->read(appDatabaseProvider);
  const std::int64_t supplier = co_await container->read(supplierRepositoryProvider)
                                    ->save({.name = QStringLiteral("Sharma Traders"),
                                            .phone = QStringLiteral("98400 12345")});
  const std::int64_t rice = co_await database->insert(
      database->items(), ItemsCompanion::insert(QStringLiteral("Basmati rice 5 kg"), 1, 450, {.stockQty = 12.0}));
  const std::int64_t oil = co_await database->insert(
      database->items(), ItemsCompanion::insert(QStringLiteral("Sunflower oil 1 L"), 1, 160, {.stockQty = 30.0}));
  const std::shared_ptr<PurchaseOrderRepository> orders = container->read(purchaseOrderRepositoryProvider);
  const std::int64_t draft = co_await orders->create(supplier);
  co_await orders->addLine(draft, rice, 10, 385.5);
  co_await orders->addLine(draft, oil, 24, 132);
  co_await orders->updateDetails(draft, QStringLiteral("INV-2291"), QString());
  const std::int64_t received = co_await orders->create(supplier);
  co_await orders->addLine(received, oil, 12, 130);
  co_await orders->receive(received, std::nullopt);
  // One more turn of the database, so the cards have heard of the writes before they are drawn.
  co_await orders->deleteDraft(0);
}

const ShotRegistration kPurchaseOrderShot{
    "purchase-order", [](ProviderContainer& c) -> QWidget* { return new PurchaseOrdersScreen(c); }, addSampleOrders};

}  // namespace

}  // namespace morvado
