// The full checkout of the register, over the billing screen: the payment
// method, cash tendered on a keypad with the change, the bill's customer name
// and phone, whether a receipt is printed, and "Complete Transaction". It shows
// the live cart, and from "Complete Transaction" on the cart as it was paid, and
// never edits it; the bill is saved by the controller once, however often the
// button is pressed.
//
//   bool saved = co_await openCheckoutPage(screen, container);
#pragma once

// moc cannot read the coroutine headers; it needs none of their names.
#ifndef Q_MOC_RUN
#include "core/utils/task.h"
#endif

#include "core/providers/provider_container.h"
#include "core/utils/subscription.h"
#include "domain/money.h"
#include "features/billing/data/billing_state.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QCheckBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace morvado {

class BillingCheckoutCustomerSelector;
struct Customer;

// The tendered text after one key of the cash keypad ("0"-"9", ".", "⌫").
QString tenderedAfterKey(const QString& tendered, const QString& key);

class CheckoutPage : public QWidget {
  Q_OBJECT

 public:
  CheckoutPage(ProviderContainer& container, Money amountDue, std::optional<QString> preferredMethod,
               QWidget* parent = nullptr);

  void selectPaymentMethod(const QString& method);
  void pressKey(const QString& key);
  // "Exact", "10", "20", "50", "100" or "Clear".
  void pressChip(const QString& chip);
  void completeTransaction();

  const QString& selectedPaymentMethod() const { return method_; }
  const QString& tenderedText() const { return tendered_; }
  QStringList paymentMethods() const;
  QString titleText() const;
  QString changeBadgeText() const;  // empty while hidden
  // The chips drawn selected.
  QStringList selectedChips() const;
  bool sideBySide() const { return sideBySide_; }
  bool wideBottomBar() const { return wideBar_; }
  // The UPI panel's link, empty without a panel or a usable id; its message line.
  const QString& upiLink() const { return upiLink_; }
  QString upiMessage() const;
  QWidget* upiQr() const { return upiQr_; }
  QCheckBox* printSwitch() const { return print_; }
  QLineEdit* nameField() const { return name_; }
  QLineEdit* phoneField() const { return phone_; }
  BillingCheckoutCustomerSelector* customerSelector() const { return customerSelector_; }
  QPushButton* completeButton() const { return complete_; }
  int keypadHeight() const;

  // Called once, after the bill has been saved; `saved` is false when the page closes without one.
  std::function<void(bool saved)> onClosed;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  static Task<void> complete(QPointer<CheckoutPage> self, ProviderContainer* container);
  void build();
  void applyBreakpoints();
  void refresh();
  void refreshSummary();
  void refreshPayment();
  void refreshUpiPanel();
  void syncTendered(Money total, bool resetCash);
  void closePage();
  void applyCustomerToFields(const std::optional<Customer>& customer);
  // The cart as it was paid from "Complete Transaction" on, else the live one: once the bill is stored the
  // register's cart empties, and the page goes on showing that bill until it closes.
  const BillingState& shownCart() const;
  Money totalDue() const;
  // The amount typed on the keypad; 0 until it holds one.
  Money tenderedValue() const;
  bool isCash() const;

  ProviderContainer& container_;
  QString method_;
  QString tendered_ = QStringLiteral("0");
  bool completed_ = false;
  bool completing_ = false;
  bool closed_ = false;
  bool sideBySide_ = true;
  bool wideBar_ = true;
  std::optional<Money> shownTotal_;
  std::optional<BillingState> paid_;
  QString upiLink_;

  QLabel* title_;
  QPushButton* close_;
  QBoxLayout* body_;
  QWidget* summaryPanel_;
  QVBoxLayout* summaryRows_;
  QLabel* subtotal_;
  QLabel* taxLabel_;
  QLabel* tax_;
  QLabel* discountLabel_;
  QLabel* discount_;
  QLabel* countLabel_;
  QLabel* count_;
  QWidget* billInfo_;
  BillingCheckoutCustomerSelector* customerSelector_;
  QLineEdit* name_;
  QLineEdit* phone_;
  QWidget* paymentPanel_;
  QHBoxLayout* methodRow_;
  QWidget* cashTiles_;
  QLabel* tenderedTile_;
  QLabel* changeTile_;
  QLabel* chargeTile_;
  QWidget* upiPanel_;
  QHBoxLayout* upiRow_;
  QWidget* upiQr_ = nullptr;
  QLabel* upiTitle_;
  QLabel* upiId_;
  QLabel* upiText_;
  QWidget* keypad_;
  QWidget* chips_;
  QWidget* nonCash_;
  QLabel* nonCashVia_;
  QWidget* bottomBar_;
  QGridLayout* barGrid_;
  QCheckBox* print_;
  QCheckBox* email_;
  QLabel* changeBadge_;
  QWidget* totalBlock_;
  QLabel* totalValue_;
  QPushButton* complete_;
  Subscription cart_;
  Subscription methods_;
  Subscription formatter_;
  Subscription profile_;
};

}  // namespace morvado
