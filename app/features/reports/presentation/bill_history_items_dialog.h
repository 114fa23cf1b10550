// A bill of the history with its lines: time, payment and customer, the lines, then discount, tax and total. A
// voided bill says "VOID" and its reason; any other offers "Void bill", which only an owner or admin may do (while
// staff PIN login is on). The void goes through BillRepository::voidBill, which checks the bill inside its
// transaction, puts the stock back and takes the bill back off its customer.
//
//   showBillHistoryItems(view, container, bill, dark, [screen] { screen->refresh(); });
#pragma once

#include "core/database/generated/bill_items_table.h"
#include "core/database/generated/bills_table.h"
#include "core/providers/provider_container.h"
#include "core/utils/task.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <optional>
#include <vector>

class QPushButton;
class QStackedWidget;

namespace morvado {

class BillHistoryItemsDialog : public QDialog {
 public:
  // The lines are read when the dialog is made; `voided` runs after a void from here went through.
  BillHistoryItemsDialog(ProviderContainer& container, Bill bill, bool dark, std::function<void()> voided,
                         QWidget* parent = nullptr);

  bool loaded() const { return loaded_; }
  // "Void bill"; none for a voided bill.
  QPushButton* voidButton() const { return void_; }

 private:
  static Task<void> load(QPointer<BillHistoryItemsDialog> dialog, ProviderContainer* container, std::int64_t billId);
  static Task<void> voidSteps(QPointer<BillHistoryItemsDialog> dialog, ProviderContainer* container, Bill bill,
                              std::function<void()> voided);
  void showMessage(const QString& text);
  void showLines(const std::vector<BillItem>& items);

  ProviderContainer& container_;
  Bill bill_;
  bool dark_;
  QStackedWidget* content_ = nullptr;
  QPushButton* void_ = nullptr;
  bool loaded_ = false;
};

// Opens the dialog window-modal over `host`; it goes when closed.
void showBillHistoryItems(QWidget* host, ProviderContainer& container, const Bill& bill, bool dark,
                          std::function<void()> voided);

}  // namespace morvado
