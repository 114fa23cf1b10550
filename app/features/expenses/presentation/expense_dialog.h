// The add and edit dialog of an expense. Save refuses an amount that is not a
// number above 0 ("Enter an amount"); a new expense carries the open shift and
// the signed-in staff member, and may repeat. Delete removes the edited one.
//
//   co_await showExpenseDialog(this, &container_, std::nullopt);   // add
//   co_await showExpenseDialog(this, &container_, expense);        // edit
#pragma once

#include "core/database/generated/expenses_table.h"
#include "core/providers/provider_container.h"
#include "core/utils/task.h"
#include "core/widgets/form_dialog.h"

#include <QDateTime>
#include <QPointer>
#include <QStringList>

#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace morvado {

inline const QStringList kExpenseCategories{
    QStringLiteral("Rent"),      QStringLiteral("Salary"),      QStringLiteral("Utilities"),
    QStringLiteral("Supplies"),  QStringLiteral("Purchase"),    QStringLiteral("Maintenance"),
    QStringLiteral("Transport"), QStringLiteral("Marketing"),   QStringLiteral("Other")};

// The shop's payment methods (or Cash, Card and UPI), then Bank Transfer, then `current`, each once.
QStringList expensePaymentModes(const std::optional<QStringList>& shopMethods, const QString& current);

class ExpenseDialog : public FormDialog {
  Q_OBJECT

 public:
  ExpenseDialog(ProviderContainer& container, std::optional<Expense> existing, QWidget* parent = nullptr);

  QLineEdit* amountField() const { return amount_; }
  QComboBox* categoryChoice() const { return category_; }
  QLineEdit* descriptionField() const { return description_; }
  QComboBox* paymentModeChoice() const { return paymentMode_; }
  QComboBox* repeatChoice() const { return repeat_; }  // none when editing
  QLineEdit* notesField() const { return notes_; }
  QPushButton* dateButton() const { return dateButton_; }
  QPushButton* saveButton() const { return save_; }
  QPushButton* deleteButton() const { return delete_; }  // none when adding
  QDateTime date() const { return date_; }

 private:
  void showDate();
  static Task<void> save(QPointer<ExpenseDialog> self);
  static Task<void> remove(QPointer<ExpenseDialog> self);
  static Task<void> chooseDate(QPointer<ExpenseDialog> self);

  ProviderContainer& container_;
  std::optional<Expense> existing_;
  QString keptCategory_;  // a stored category outside the list, saved back unless another is picked
  QDateTime date_;
  QLineEdit* amount_;
  QComboBox* category_;
  QLineEdit* description_;
  QComboBox* paymentMode_;
  QPushButton* dateButton_;
  QComboBox* repeat_ = nullptr;
  QLineEdit* notes_;
  QPushButton* delete_ = nullptr;
  QPushButton* save_;
};

Task<void> showExpenseDialog(QPointer<QWidget> parent, ProviderContainer* container, std::optional<Expense> existing);

}  // namespace morvado
