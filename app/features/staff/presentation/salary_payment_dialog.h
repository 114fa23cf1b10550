// "Pay <name>": records a member's salary as an expense of the category
// "Salary", with the amount (the month's estimated pay at first) and how it was
// paid. Saving pays once: a second press of the same dialog records nothing.
//
//   bool paid = co_await showSalaryPaymentDialog(this, &container, summary);
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/task.h"
#include "features/staff/data/attendance_repository.h"

#include <QDateTime>
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace morvado {

// The shop's payment methods once loaded, else "Cash", "Card" and "UPI".
QStringList salaryPaymentMethods(ProviderContainer& container);

class SalaryPaymentDialog : public QDialog {
  Q_OBJECT

 public:
  SalaryPaymentDialog(ProviderContainer& container, StaffMonthSummary summary, QWidget* parent = nullptr);

  QLineEdit* amountField() const { return amount_; }
  QComboBox* methodChoice() const { return method_; }
  QPushButton* saveButton() const { return save_; }
  QString errorText() const;

 private:
  void save();
  static Task<void> pay(QPointer<SalaryPaymentDialog> self, ProviderContainer* container, Money amount);

  ProviderContainer& container_;
  StaffMonthSummary summary_;
  QDateTime askedAt_;
  bool saving_ = false;
  QLineEdit* amount_;
  QComboBox* method_;
  QLabel* error_;
  QPushButton* save_;
};

// True when the salary was recorded.
Task<bool> showSalaryPaymentDialog(QPointer<QWidget> host, ProviderContainer* container, StaffMonthSummary summary);

}  // namespace morvado
