// Paying a member's salary from the attendance screen: one expense of the
// category "Salary", "Asha — March 2025", stamped with the open shift and with
// who recorded it. The open shift is read, the payment checked and the expense
// written in one transaction, so a second press of the same payment pays nothing.
// Expenses stand above staff and record it (features/expenses/data/salary_expense.cpp).
//
//   bool paid = co_await container.read(salaryPaymentRecorderProvider)(
//       {.memberName = "Asha", .month = month, .amount = pay, .paymentMode = "Cash", .askedAt = opened});
#pragma once

#include "core/providers/provider.h"
#include "core/utils/task.h"
#include "domain/money.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace morvado {

inline const QString kSalaryExpenseCategory = QStringLiteral("Salary");

struct SalaryPayment {
  QString memberName;
  QDateTime month;
  Money amount;
  QString paymentMode;
  std::optional<QString> recordedBy;  // the signed-in member, not the one paid
  // When the person began this payment: a salary expense of the same member and
  // month written since then is this payment already recorded.
  QDateTime askedAt;
};

// "Asha — March 2025".
QString salaryExpenseDescription(const QString& memberName, const QDateTime& month);

// True when the expense was written; false when this payment was recorded already.
using SalaryPaymentRecorder = std::function<Task<bool>(SalaryPayment payment)>;
extern const Provider<SalaryPaymentRecorder> salaryPaymentRecorderProvider;

}  // namespace morvado
