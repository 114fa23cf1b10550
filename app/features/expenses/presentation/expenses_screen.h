// "Expenses": what the shop paid out in a chosen period (today, the last 7 days,
// this month, last month) with its total by category, and the recurring
// templates, each of which can be stopped. Opening it writes the recurring
// copies that fell due meanwhile.
#pragma once

#include "core/database/generated/expenses_table.h"
#include "core/providers/provider_container.h"
#include "core/utils/subscription.h"
#include "features/expenses/presentation/expense_range.h"

#include <QStringList>
#include <QWidget>

#include <map>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace morvado {

class Card;

class ExpensesScreen : public QWidget {
  Q_OBJECT

 public:
  explicit ExpensesScreen(ProviderContainer& container, QWidget* parent = nullptr);

  QPushButton* rangeChip(ExpenseRange range) const { return chips_.at(range); }
  QPushButton* addButton() const { return add_; }
  ExpenseRange range() const { return range_; }
  // "Total this month" and the sum as shown.
  QString totalCaption() const;
  QString totalText() const;
  // "Category  ₹amount", largest first.
  QStringList categoryLines() const { return categoryLines_; }
  // "Title | category • mode • date[ • staff] | amount", newest first.
  QStringList expenseLines() const { return expenseLines_; }
  QStringList templateLines() const { return templateLines_; }
  QString emptyText() const;
  // The rows that open an expense and the template stop buttons, in the order shown.
  std::vector<QPushButton*> expenseRows() const;
  std::vector<QPushButton*> stopButtons() const;

 private:
  void setRange(ExpenseRange range);
  void showExpenses(const std::vector<Expense>& expenses);
  void showFailure(const QString& message);
  void showTemplates(const std::vector<Expense>& templates);

  ProviderContainer& container_;
  ExpenseRange range_ = ExpenseRange::month;
  std::map<ExpenseRange, QPushButton*> chips_;
  QProgressBar* loading_;
  QLabel* error_;
  QWidget* periodPart_;
  QLabel* totalCaption_;
  QLabel* total_;
  QVBoxLayout* categories_;
  QLabel* empty_;
  Card* listCard_;
  QVBoxLayout* list_;
  QLabel* recurringTitle_;
  Card* recurringCard_;
  QVBoxLayout* recurring_;
  QPushButton* add_;
  QStringList categoryLines_;
  QStringList expenseLines_;
  QStringList templateLines_;
  Subscription inRange_;
  Subscription templates_;
};

}  // namespace morvado
