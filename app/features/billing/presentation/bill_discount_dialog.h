// The bill discount dialog: the discount of the whole bill as an amount or as
// a percentage of the items total. The cart keeps it as one amount in paise,
// never above the items total; a text that is no such number is refused with
// a word under the field.
//
//   showBillDiscountDialog(screen, container);   // a snack bar instead when the cart is empty
#pragma once

#include "core/providers/provider_container.h"
#include "domain/money.h"

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace morvado {

// The discount a typed text gives over items total `total`, or why it gives none.
struct BillDiscountEntry {
  std::optional<Money> amount;  // none: the text is refused
  QString error;                // the sentence for the cashier when refused
  bool operator==(const BillDiscountEntry&) const = default;
};

// An amount is held to the total, a percentage to 0..100 of it; blank is no discount. A text that is not a
// number of at most two decimals, or below zero, is refused.
BillDiscountEntry billDiscountAmount(const QString& text, bool percentage, Money total);

class BillDiscountDialog : public QDialog {
  Q_OBJECT

 public:
  BillDiscountDialog(ProviderContainer& container, QWidget* parent = nullptr);

  void setPercentage(bool percentage);
  void apply();
  void clear();

  QLineEdit* field() const { return field_; }
  QString errorText() const;
  std::vector<QPushButton*> chips() const { return chips_; }

 private:
  void refresh();

  ProviderContainer& container_;
  Money itemsTotal_;
  bool percentage_ = false;
  QPushButton* amountHalf_;
  QPushButton* percentHalf_;
  QLineEdit* field_;
  QLabel* prefix_;
  QLabel* suffix_;
  QLabel* error_;
  QWidget* chipRow_;
  std::vector<QPushButton*> chips_;
};

}  // namespace morvado
