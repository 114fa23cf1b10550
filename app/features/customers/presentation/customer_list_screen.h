// "Customers": the customers in pages of 40 that load as the list is scrolled,
// searched by name or phone, each opening its detail page; "Add Customer" opens
// the form. The search text lives for the run, so the field and the list agree
// when the page is opened again.
#pragma once

// moc cannot read the coroutine headers; it needs none of their names.
#ifndef Q_MOC_RUN
#include "core/utils/task.h"
#endif

#include "core/database/generated/customers_table.h"
#include "core/providers/provider_container.h"
#include "core/providers/state_notifier.h"
#include "core/utils/subscription.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace morvado {

extern const StateProvider<QString> customerSearchQueryProvider;

struct CustomerListNavigation {
  std::function<void(std::int64_t)> openCustomer;
  std::function<void()> addCustomer;
};

class CustomerListScreen : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kPageSize = 40;

  CustomerListScreen(ProviderContainer& container, CustomerListNavigation navigation, QWidget* parent = nullptr);

  void refresh();
  QString subtitleText() const;
  QLineEdit* searchField() const { return search_; }
  QPushButton* addButton() const { return add_; }
  QScrollArea* scrollArea() const { return scroll_; }
  // "initials | name | phone | spend | visits" per card, in order.
  QStringList cardTexts() const { return cardTexts_; }
  std::vector<QPushButton*> cards() const { return cards_; }
  QString stateText() const;  // the error or the empty state
  QPushButton* retryButton() const { return retry_; }
  bool loadingMore() const { return loadingMore_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void showList();
  void loadMoreNearTheEnd();
  static Task<void> readFirstPage(QPointer<CustomerListScreen> self, int generation, QString search);
  static Task<void> readNextPage(QPointer<CustomerListScreen> self, int generation, QString search, int offset);

  ProviderContainer& container_;
  CustomerListNavigation navigation_;
  std::vector<Customer> loaded_;
  std::int64_t total_ = 0;
  bool loading_ = true;
  bool loadingMore_ = false;
  QString error_;
  int generation_ = 0;
  bool shownOnce_ = false;
  QLabel* subtitle_;
  QLineEdit* search_;
  QScrollArea* scroll_;
  QLabel* state_;
  QPushButton* retry_;
  QVBoxLayout* list_;
  QLabel* moreSpinner_;
  QPushButton* add_;
  QStringList cardTexts_;
  std::vector<QPushButton*> cards_;
  Subscription searchWatch_;
};

}  // namespace morvado
