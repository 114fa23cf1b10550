// The customer sheet: search customers by name or phone, tag one on the bill,
// clear the tag, or add a customer. It rises from the bottom of the window at
// 55 % of its height; its handle drags it between 35 % and 90 %.
//
//   co_await showBillingCustomerPicker(screen, &container);   // ends when the sheet closes
#pragma once

// moc cannot read the coroutine headers; it needs none of their names.
#ifndef Q_MOC_RUN
#include "core/utils/task.h"
#endif

#include "core/database/generated/customers_table.h"
#include "core/providers/provider_container.h"

#include <QDialog>
#include <QPointer>

#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;

namespace morvado {

class CustomerPickerSheet : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kMostResults = 50;

  CustomerPickerSheet(ProviderContainer& container, QWidget* parent = nullptr);

  QLineEdit* searchField() const { return search_; }
  QListWidget* results() const { return list_; }
  QPushButton* clearButton() const { return clear_; }
  QPushButton* addNewButton() const { return addNew_; }
  QWidget* taggedChip() const { return chip_; }
  bool loading() const { return loading_; }
  // "loading", "error", "empty" or "list".
  QString shownState() const;
  QString errorText() const;
  // The customers shown, in their order.
  const std::vector<Customer>& shownCustomers() const { return customers_; }
  // Whether the row at `row` carries the tagged customer's check mark.
  bool rowMarkedTagged(int row) const;
  void selectRow(int row);

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static Task<void> load(QPointer<CustomerPickerSheet> self, ProviderContainer* container, QString search, int run);
  static Task<void> addNew(QPointer<CustomerPickerSheet> self, ProviderContainer* container);

  void startLoad(const QString& search);
  void showCustomers();
  void clearTag();
  void placeAtBottom(double heightShare);

  ProviderContainer& container_;
  std::vector<Customer> customers_;
  bool loading_ = true;
  std::optional<QString> error_;
  int loadRuns_ = 0;
  double heightShare_ = 0.55;
  int dragStartY_ = 0;
  double dragStartShare_ = 0;

  QWidget* handle_;
  QLineEdit* search_;
  QWidget* chip_;
  QLabel* chipText_;
  QPushButton* clear_;
  QPushButton* addNew_;
  QStackedWidget* results_;
  QLabel* errorLabel_;
  QListWidget* list_;
};

Task<void> showBillingCustomerPicker(QPointer<QWidget> host, ProviderContainer* container);

}  // namespace morvado
