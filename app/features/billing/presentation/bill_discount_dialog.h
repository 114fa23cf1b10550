// The bill discount dialog: the discount of the whole bill as an amount or as
// a percentage of the items total. The cart keeps it as one amount, never
// above the items total and rounded to the cent.
//
//   showBillDiscountDialog(screen, container);   // a snack bar instead when the cart is empty
#pragma once

#include "core/providers/provider_container.h"

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace morvado {

// The discount amount the text gives over items total `total`; none for a negative number.
std::optional<double> billDiscountAmount(const QString& text, bool percentage, double total);

class BillDiscountDialog : public QDialog {
  Q_OBJECT

 public:
  BillDiscountDialog(ProviderContainer& container, QWidget* parent = nullptr);

  void setPercentage(bool percentage);
  void apply();
  void clear();

  QLineEdit* field() const { return field_; }
  std::vector<QPushButton*> chips() const { return chips_; }

 private:
  void refresh();

  ProviderContainer& container_;
  double itemsTotal_;
  bool percentage_ = false;
  QPushButton* amountHalf_;
  QPushButton* percentHalf_;
  QLineEdit* field_;
  QLabel* prefix_;
  QLabel* suffix_;
  QWidget* chipRow_;
  std::vector<QPushButton*> chips_;
};

}  // namespace morvado
