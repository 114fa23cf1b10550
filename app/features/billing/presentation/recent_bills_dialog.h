// The newest completed bills, from the register's header: each can be
// previewed, shared or saved as a PDF, reprinted or voided. The list is read
// again when the dialog opens and after each void.
//
//   showRecentBillsDialog(this, container);   // register_dialogs.h
#pragma once

// moc cannot read the coroutine headers; it needs none of their names.
#ifndef Q_MOC_RUN
#include "core/utils/task.h"
#endif

#include "core/database/generated/bills_table.h"
#include "core/providers/provider_container.h"
#include "core/l10n/currency_notifier.h"

#include <QDialog>
#include <QPointer>

#include <vector>

class QStackedWidget;
class QVBoxLayout;

namespace morvado {

class RecentBillsDialog : public QDialog {
  Q_OBJECT

 public:
  RecentBillsDialog(ProviderContainer& container, QWidget* parent = nullptr);

  // Reads the list again; the rows are replaced once it arrives.
  void reload();
  void voidBill(const Bill& bill);
  // Whether the latest read has been shown.
  bool loaded() const { return !loading_; }

 private:
  static Task<void> load(QPointer<RecentBillsDialog> self, ProviderContainer* container, int run);
  static Task<void> voidSteps(QPointer<RecentBillsDialog> self, ProviderContainer* container, Bill bill);
  void showBills(const std::vector<Bill>& bills);
  QWidget* billRow(const Bill& bill, QWidget* parent);

  ProviderContainer& container_;
  // Those of the moment the dialog opened.
  CurrencyFormatter money_;
  QStackedWidget* content_;
  QWidget* list_ = nullptr;
  bool loading_ = false;
  int runs_ = 0;  // only the latest read is shown
};

}  // namespace morvado
