// The checkout page's "Contact" choice: walk-in or one of the first customers
// by name (the tagged one first when it is not among them), a button to
// browse or add in the customer sheet, and the loyalty line for the tagged
// customer. Any change of contact drops a points redemption made for the last.
//
//   auto* contact = new BillingCheckoutCustomerSelector(container, [this](std::optional<Customer> c) { fill(c); });
#pragma once

// moc cannot read the coroutine headers; it needs none of their names.
#ifndef Q_MOC_RUN
#include "core/utils/task.h"
#endif

#include "core/database/generated/customers_table.h"
#include "core/providers/provider_container.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace morvado {

class LoyaltyRedeemRow;

class BillingCheckoutCustomerSelector : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMostListed = 100;
  using OnChanged = std::function<void(std::optional<Customer>)>;

  BillingCheckoutCustomerSelector(ProviderContainer& container, OnChanged onChanged, QWidget* parent = nullptr);

  QComboBox* dropDown() const { return dropDown_; }
  QPushButton* browseButton() const { return browse_; }
  bool loading() const { return loading_; }
  LoyaltyRedeemRow* loyaltyRow() const { return loyalty_; }
  // Chooses the entry at `index` as the cashier does (0 is walk-in).
  void choose(int index);

 private:
  static Task<void> reload(QPointer<BillingCheckoutCustomerSelector> self, ProviderContainer* container);
  static Task<void> browseAll(QPointer<BillingCheckoutCustomerSelector> self, ProviderContainer* container);

  void fillDropDown();
  void refreshLoyalty();
  void tag(std::optional<Customer> customer);

  ProviderContainer& container_;
  OnChanged onChanged_;
  std::vector<Customer> loaded_;
  bool loading_ = true;
  bool filling_ = false;
  QStackedWidget* box_;
  QComboBox* dropDown_;
  QPushButton* browse_;
  QVBoxLayout* column_;
  LoyaltyRedeemRow* loyalty_ = nullptr;
};

}  // namespace morvado
