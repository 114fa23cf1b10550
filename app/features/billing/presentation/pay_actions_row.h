// BillingPayActionsRow: the payment method for one-key pay, "Quick pay /
// print" (as F9 in the Scan mode) and "Checkout" (the full page, as F12).
// The cart panel and the scan sidebar each place one.
#pragma once

#include "features/billing/presentation/quick_pay.h"
#include "core/providers/provider_container.h"
#include "core/providers/state_notifier.h"

#include <QString>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QPushButton;

namespace morvado {

// The configured methods (the three defaults while none are loaded), with
// "UPI" added for a shop in India that has no UPI entry.
QStringList offeredPaymentMethods(const std::optional<QStringList>& configured, const QString& country);
// The method the pay row shows: the one picked when it is offered, else the first offered.
// F9 and F12 pay with it, as the row's own buttons do.
QString shownPayMethod(ProviderContainer& container);

class BillingPayActionsRow : public QWidget {
 public:
  explicit BillingPayActionsRow(ProviderContainer& container, QWidget* parent = nullptr);

  QComboBox* methods() const { return methods_; }
  QPushButton* quickPayButton() const { return quickPay_; }
  QPushButton* checkoutButton() const { return checkout_; }

 private:
  void refresh();
  void quickPay();
  void checkout();

  ProviderContainer& container_;
  QComboBox* methods_;
  QPushButton* quickPay_;
  QPushButton* checkout_;
};

}  // namespace morvado
