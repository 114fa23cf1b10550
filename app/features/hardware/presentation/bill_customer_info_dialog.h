// "Bill information": before a reprint, while the shop allows bills to be
// changed, the cashier may correct the customer's name and phone on the bill.
#pragma once

#include "core/database/generated/bills_table.h"

#include <QDialog>

class QLineEdit;

namespace morvado {

class BillCustomerInfoDialog : public QDialog {
  Q_OBJECT

 public:
  // Accepted by "Save & print", rejected by "Skip" or by closing it.
  explicit BillCustomerInfoDialog(const Bill& bill, QWidget* parent = nullptr);

  QString customerName() const;   // trimmed
  QString customerPhone() const;  // trimmed
  QLineEdit* nameField() const { return name_; }
  QLineEdit* phoneField() const { return phone_; }

 private:
  QLineEdit* name_;
  QLineEdit* phone_;
};

}  // namespace morvado
