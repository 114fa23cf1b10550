#include "features/purchases/presentation/purchase_orders_screen.h"

#include "core/router/go_router_provider.h"
#include "core/logging/error_text.h"
#include "core/widgets/material_icon.h"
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
#include <QScrollArea>

namespace morvado {

namespace {

const QString kNoOrdersText = QStringLiteral(
    "No purchase orders yet. Tap \"New purchase order\", pick a supplier and add items. Receiving the order adds "
    "the items to stock.");

}  // namespace

PurchaseOrdersScreen::PurchaseOrdersScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), filter_(kDraftOrderStatus) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* top = new QHBoxLayout;
  top->setContentsMargins(24, 16, 24, 0);
  auto* title = new QLabel(QStringLiteral("Purchase orders"), this);
  setTextStyle(title, TextStyle::titleLarge);
  top->addWidget(title, 1);
  suppliers_ = new QPushButton(materialIcon(QStringLiteral("local_shipping"), 18, IconStyle::outlined, QColor(0x61, 0x61, 0x61)),
                               QStringLiteral("Suppliers"), this);
  setButtonKind(suppliers_, ButtonKind::text);
  top->addWidget(suppliers_);
  outer->addLayout(top);

  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  outer->addWidget(scroll, 1);
  auto* page = new QWidget(scroll);
  scroll->setWidget(page);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(24, 12, 24, 20);
  column->setSpacing(12);
  state_ = new QLabel(QStringLiteral("Loading…"), page);
  state_->setWordWrap(true);
  state_->setAlignment(Qt::AlignCenter);
  column->addWidget(state_);
  chipsRow_ = new QWidget(page);
  auto* chips = new QHBoxLayout(chipsRow_);
  chips->setContentsMargins(0, 0, 0, 0);
  chips->setSpacing(8);
  auto chip = [&](std::optional<QString> status) {
    auto* button = new QPushButton(chipsRow_);
    setButtonKind(button, ButtonKind::chip);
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
  empty_ = new QLabel(page);
  empty_->setWordWrap(true);
  empty_->setAlignment(Qt::AlignCenter);
  empty_->setVisible(false);
  column->addWidget(empty_);
  column->addStretch();

  auto* bottom = new QHBoxLayout;
  bottom->setContentsMargins(24, 8, 24, 16);
  bottom->addStretch();
  newOrder_ = new QPushButton(materialIcon(QStringLiteral("add_shopping_cart"), 18, IconStyle::filled, Qt::white),
                              QStringLiteral("New purchase order"), this);
  setButtonKind(newOrder_, ButtonKind::filled);
  bottom->addWidget(newOrder_);
  outer->addLayout(bottom);

  connect(suppliers_, &QPushButton::clicked, this, [this] { container_.read(goRouterProvider)->push(suppliersLocation()); });
  connect(newOrder_, &QPushButton::clicked, this, [this] { spawn(newOrder(QPointer(this))); });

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
  if (!orders_) return;
  state_->setVisible(false);
  chipsRow_->setVisible(true);
  int drafts = 0;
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
    if (!filter_ || (*filter_ == kReceivedOrderStatus) == received) shownOrders.push_back(order);
  }
  showPurchaseOrderCards(
      list_, container_, shownOrders,
      [this](const PurchaseOrder& order) {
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

QString PurchaseOrdersScreen::emptyText() const { return empty_->isVisible() ? empty_->text() : QString(); }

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

const ShotRegistration kPurchaseOrderShot{"purchase-order", [](ProviderContainer& c, const ShotOptions&) {
                                            auto* screen = new PurchaseOrdersScreen(c);
                                            return ShotSubject{screen, [container = &c] {
                                                                 return addSampleOrders(container);
                                                               }};
                                          }};

}  // namespace

}  // namespace morvado
