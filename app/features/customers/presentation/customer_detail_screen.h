// "Customer Details": the profile with spend, visits, points and the month the
// customer was added, what the customer usually buys and every bill of theirs,
// live or archived, with its lines on a tap. Edit and Delete stand in the bar.
#pragma once

// moc cannot read the coroutine headers; it needs none of their names.
#ifndef Q_MOC_RUN
#include "core/utils/task.h"
#endif

#include "core/database/generated/bills_table.h"
#include "core/database/generated/customers_table.h"
#include "core/providers/provider_container.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QHBoxLayout;
class QVBoxLayout;

namespace morvado {

struct CustomerDetailNavigation {
  std::function<void(const Customer&)> edit;  // opens the form
  std::function<void()> close;                // after a delete
};

class CustomerDetailScreen : public QWidget {
  Q_OBJECT

 public:
  CustomerDetailScreen(ProviderContainer& container, std::int64_t customerId, CustomerDetailNavigation navigation,
                       QWidget* parent = nullptr);

  // Reads the customer, the history and the items again.
  void reload();
  QString stateText() const;  // the spinner's stand-in, "Customer not found" or "Error: …"
  QPushButton* editButton() const { return edit_; }
  QPushButton* deleteButton() const { return delete_; }
  QString initialsText() const;
  // "caption value" per tile, in order.
  QStringList tileTexts() const { return tileTexts_; }
  QStringList profileTexts() const { return profileTexts_; }
  QStringList itemChips() const { return itemChips_; }  // "quantity name", in order
  QStringList itemTooltips() const { return itemTooltips_; }
  QString itemsNote() const;  // "No line-level history yet" and the like
  QStringList historyTexts() const { return historyTexts_; }
  QString historyNote() const;
  std::vector<QPushButton*> historyRows() const { return historyRows_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  static Task<void> readCustomer(QPointer<CustomerDetailScreen> self, int generation);
  static Task<void> readHistory(QPointer<CustomerDetailScreen> self, int generation);
  static Task<void> readItems(QPointer<CustomerDetailScreen> self, int generation);
  static Task<void> showLines(QPointer<CustomerDetailScreen> self, std::int64_t billId);
  static Task<void> deleteCustomer(QPointer<CustomerDetailScreen> self);
  void showCustomer(const Customer& customer);

  ProviderContainer& container_;
  std::int64_t customerId_;
  CustomerDetailNavigation navigation_;
  std::optional<Customer> customer_;
  int generation_ = 0;
  bool shownOnce_ = false;
  QLabel* state_;
  QWidget* content_;
  QPushButton* edit_;
  QPushButton* delete_;
  QLabel* avatar_;
  QVBoxLayout* profile_;
  QHBoxLayout* tiles_;
  QLabel* itemsNote_;
  QVBoxLayout* chips_;
  QLabel* historyNote_;
  QVBoxLayout* history_;
  QStringList tileTexts_;
  QStringList profileTexts_;
  QStringList itemChips_;
  QStringList itemTooltips_;
  QStringList historyTexts_;
  std::vector<QPushButton*> historyRows_;
};

}  // namespace morvado
