/*
 * Lets the checkout choose the bill's contact from a drop-down or from the customer sheet, and
 * shows the loyalty row for the tagged customer. The selected-customer provider holds the choice:
 * its listener rebuilds the drop-down and the loyalty row, whoever changed it. reload() fetches
 * the first page of customers in the background, while a stacked widget shows a spinner in place
 * of the list. Both ways of choosing end by dropping a points redemption and calling onChanged_.
 */
#include "features/billing/presentation/customer_tagging_checkout_selector.h"

#include "core/logging/app_log.h"
#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/theme_roles.h"
#include "features/billing/data/billing_controller.h"
#include "features/billing/data/billing_register_state.h"
#include "features/billing/presentation/customer_tagging_loyalty_row.h"
#include "features/billing/presentation/customer_tagging_sheet.h"
#include "features/customers/data/customer_repository.h"
#include "features/settings/data/customer_module_settings.h"
#include "features/settings/data/loyalty_settings.h"

#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace morvado {

namespace {

// Together these set how many entries the open list shows before it scrolls: 280 / 28 = 10.
constexpr int kMenuMostHeight = 280;
constexpr int kRowHeight = 28;

QString entryText(const Customer& customer) { return customer.name + QStringLiteral(" · ") + customer.phone; }

}  // namespace

BillingCheckoutCustomerSelector::BillingCheckoutCustomerSelector(ProviderContainer& container, OnChanged onChanged,
                                                                 QWidget* parent)
    : QWidget(parent), container_(container), onChanged_(std::move(onChanged)) {
  setObjectName(QStringLiteral("checkoutCustomerSelector"));
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(6);
  auto* caption = new QLabel(QStringLiteral("Contact"), this);
  setInputLabel(caption);
  column_->addWidget(caption);
  box_ = new QStackedWidget(this);
  // The fixed height keeps the page from jumping when the spinner and the drop-down change places.
  box_->setFixedHeight(44);
  auto* busy = new QWidget(box_);
  auto* busyRow = new QVBoxLayout(busy);
  busyRow->addWidget(new CircularProgressIndicator(18, 2, busy), 0, Qt::AlignLeft | Qt::AlignVCenter);
  // The order of adding matters: reload() shows the spinner as page 0 and the drop-down as page 1.
  box_->addWidget(busy);
  dropDown_ = new QComboBox(box_);
  dropDown_->setPlaceholderText(QStringLiteral("Select contact"));
  dropDown_->setMaxVisibleItems(kMenuMostHeight / kRowHeight);
  box_->addWidget(dropDown_);
  column_->addWidget(box_);
  browse_ = new QPushButton(QStringLiteral("Browse or add contact"), this);
  browse_->setIcon(materialIcon(QStringLiteral("person_search"), 18, IconStyle::filled, palette().color(QPalette::ButtonText)));
  setButtonKind(browse_, ButtonKind::text);
  browse_->setAutoDefault(false);
  column_->addWidget(browse_, 0, Qt::AlignLeft);

  // activated comes only from a choice by the user, unlike currentIndexChanged, so the index set
  // in fillDropDown() does not tag anyone.
  connect(dropDown_, &QComboBox::activated, this, &BillingCheckoutCustomerSelector::choose);
  connect(browse_, &QPushButton::clicked, this, [this] { spawn(browseAll(this, &container_)); });
  keepUntilDestroyed(this, container_.listen(customerModuleVisibleProvider, [this](bool visible) { setVisible(visible); }));
  keepUntilDestroyed(this, container_.listen(selectedBillingCustomerProvider, [this](const std::optional<Customer>&) {
                       fillDropDown();
                       refreshLoyalty();
                     }));
  keepUntilDestroyed(this, container_.listen(loyaltyEnabledProvider, [this](bool) { refreshLoyalty(); }));
  setVisible(container_.read(customerModuleVisibleProvider));
  fillDropDown();
  refreshLoyalty();
  // Loading waits for the event loop, so construction is finished before the coroutine touches the
  // widget. With this as context, the call is dropped if the selector is destroyed first.
  QTimer::singleShot(0, this, [this] { spawn(reload(this, &container_)); });
}

// Static with a QPointer because the page can close while the query runs; after the co_await, self
// must be checked before any member is used. The container is a plain pointer and has to outlive
// the coroutine.
Task<void> BillingCheckoutCustomerSelector::reload(QPointer<BillingCheckoutCustomerSelector> self,
                                                   ProviderContainer* container) {
  if (!self || !container->read(customerModuleVisibleProvider)) co_return;
  self->loading_ = true;
  self->box_->setCurrentIndex(0);
  std::shared_ptr<CustomerRepository> customers = container->read(customerRepositoryProvider);
  // Stays empty when the query throws, which tells a failure from an empty result: a failure keeps
  // loaded_, while an empty page replaces it. Either way the spinner ends and the drop-down
  // returns.
  std::optional<std::vector<Customer>> loaded;
  try {
    loaded = co_await customers->listCustomersPage(kMostListed);
  } catch (const std::exception& error) {
    AppLog::w(QStringLiteral("Loading the checkout's customers failed"), error);  // the last list stays
  }
  if (!self) co_return;
  if (loaded) self->loaded_ = std::move(*loaded);
  self->loading_ = false;
  self->box_->setCurrentIndex(1);
  self->fillDropDown();
}

// Rebuilds the entries from loaded_ and the tagged customer. Walk-in is always index 0 and carries
// an invalid QVariant, which is how choose() recognises it. filling_ makes choose() ignore calls
// during the rebuild.
void BillingCheckoutCustomerSelector::fillDropDown() {
  filling_ = true;
  dropDown_->clear();
  dropDown_->addItem(QStringLiteral("Walk-in (no contact)"), QVariant());
  const std::optional<Customer>& tagged = container_.read(selectedBillingCustomerProvider);
  const bool taggedListed =
      tagged && std::any_of(loaded_.begin(), loaded_.end(), [&](const Customer& c) { return c.id == tagged->id; });
  // A tagged customer outside the loaded page gets an entry of its own at index 1, so the search
  // below finds it. With 100 loaded customers that makes 102 entries.
  if (tagged && !taggedListed) dropDown_->addItem(entryText(*tagged), QVariant::fromValue<qint64>(tagged->id));
  for (const Customer& customer : loaded_) dropDown_->addItem(entryText(customer), QVariant::fromValue<qint64>(customer.id));
  dropDown_->setCurrentIndex(tagged ? dropDown_->findData(QVariant::fromValue<qint64>(tagged->id)) : 0);
  filling_ = false;
}

void BillingCheckoutCustomerSelector::choose(int index) {
  if (filling_ || index < 0 || index >= dropDown_->count()) return;
  const QVariant id = dropDown_->itemData(index);
  std::optional<Customer> chosen;
  if (id.isValid()) {
    const auto found = std::find_if(loaded_.begin(), loaded_.end(),
                                    [&](const Customer& c) { return c.id == id.value<qint64>(); });
    // An id missing from loaded_ can only belong to the extra entry for the tagged customer, so
    // the provider already holds that customer.
    chosen = found != loaded_.end() ? std::optional<Customer>(*found) : container_.read(selectedBillingCustomerProvider);
  }
  tag(std::move(chosen));
}

// Setting the provider comes first, so its listener has rebuilt the list and the loyalty row
// before onChanged_ runs. The redemption is dropped because its points came from the former
// contact's balance.
void BillingCheckoutCustomerSelector::tag(std::optional<Customer> customer) {
  container_.notifier(selectedBillingCustomerProvider)->set(customer);
  container_.notifier(billingControllerProvider)->clearPointsRedemption();
  if (onChanged_) onChanged_(std::move(customer));
}

// The picker's choice is not returned here but read from the provider afterwards. The list is
// reloaded in between, as the sheet can add customers. reload() accepts a null self, so one check
// after both waits is enough.
Task<void> BillingCheckoutCustomerSelector::browseAll(QPointer<BillingCheckoutCustomerSelector> self,
                                                      ProviderContainer* container) {
  co_await showBillingCustomerPicker(self.data(), container);
  co_await reload(self, container);
  if (!self) co_return;
  container->notifier(billingControllerProvider)->clearPointsRedemption();
  if (self->onChanged_) self->onChanged_(container->read(selectedBillingCustomerProvider));
}

void BillingCheckoutCustomerSelector::refreshLoyalty() {
  const std::optional<Customer>& tagged = container_.read(selectedBillingCustomerProvider);
  const bool wanted = tagged && container_.read(loyaltyEnabledProvider);
  // A loyalty row is bound to one customer id for life, so another customer needs a new row; the
  // same customer keeps the present one. tagged is dereferenced only when wanted is true, which
  // implies that it holds a value.
  if (loyalty_ && (!wanted || loyalty_->property("customerId").toLongLong() != tagged->id)) {
    delete loyalty_;
    loyalty_ = nullptr;
  }
  if (wanted && !loyalty_) {
    loyalty_ = new LoyaltyRedeemRow(container_, tagged->id, this);
    loyalty_->setProperty("customerId", QVariant::fromValue<qint64>(tagged->id));
    column_->addWidget(loyalty_);
  }
}

}  // namespace morvado
