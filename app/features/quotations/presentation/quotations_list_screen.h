// "Estimates": the open estimates, newest first, each opened in the register
// or deleted here, and the way to a new one. It reads once and again on
// Refresh or after a new estimate was saved.
#pragma once

// moc cannot read the coroutine headers; it needs none of their names.
#ifndef Q_MOC_RUN
#include "core/utils/task.h"
#endif

#include "core/database/generated/quotations_table.h"
#include "core/providers/provider_container.h"
#include "core/providers/state_notifier.h"
#include "core/utils/subscription.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace morvado {

// Counts the estimates saved in this run; the list reads again at each.
extern const StateProvider<int> savedEstimatesProvider;

struct QuotationsListNavigation {
  std::function<void(std::int64_t)> openInRegister;  // replaces the location
  std::function<void()> createEstimate;
  std::function<void()> customers;
};

class QuotationsListScreen : public QWidget {
  Q_OBJECT

 public:
  QuotationsListScreen(ProviderContainer& container, QuotationsListNavigation navigation, QWidget* parent = nullptr);

  void reload();
  QString stateText() const;  // "Error: …", or the empty state's title
  QString countText() const;
  // "title | facts | total" per card, in order.
  QStringList cardTexts() const { return cardTexts_; }
  std::vector<QPushButton*> cards() const { return cards_; }
  // The card's menu entries: "Open in register" and "Delete".
  void openInRegister(std::size_t index);
  void confirmDelete(std::size_t index);
  QPushButton* createButton() const { return create_; }
  QPushButton* customersButton() const { return customers_; }
  QPushButton* refreshButton() const { return refresh_; }

 private:
  void showEstimates(const std::vector<Quotation>& estimates);
  static Task<void> read(QPointer<QuotationsListScreen> self, int generation);
  static Task<void> deleteEstimate(QPointer<QuotationsListScreen> self, Quotation estimate);

  ProviderContainer& container_;
  QuotationsListNavigation navigation_;
  std::vector<Quotation> estimates_;
  int generation_ = 0;
  QLabel* state_;
  QWidget* empty_;
  QWidget* listPart_;
  QLabel* count_;
  QVBoxLayout* list_;
  QPushButton* create_;
  QPushButton* customers_;
  QPushButton* refresh_;
  QStringList cardTexts_;
  std::vector<QPushButton*> cards_;
  Subscription savedWatch_;
};

}  // namespace morvado
