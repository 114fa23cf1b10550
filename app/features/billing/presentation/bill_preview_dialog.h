// A saved bill's lines and amounts, read from the live tables when it opens;
// "Exact print" shows its receipt as it prints at the current paper width.
//
//   spawn(showBillPreview(this, container, bill));
#pragma once

// moc cannot read the coroutine headers; it needs none of their names.
#ifndef Q_MOC_RUN
#include "core/utils/task.h"
#endif

#include "core/database/app_database.h"
#include "core/database/generated/bill_items_table.h"
#include "core/database/generated/bills_table.h"
#include "core/providers/provider_container.h"

#include <QDialog>
#include <QPointer>

#include <memory>
#include <vector>

class QStackedWidget;

namespace morvado {

class BillPreviewDialog : public QDialog {
  Q_OBJECT

 public:
  BillPreviewDialog(ProviderContainer& container, Bill bill, QWidget* parent = nullptr);

  void exactPrint();
  // Whether the lines have arrived (shown or "No items found").
  bool loaded() const;

 private:
  static Task<void> load(QPointer<BillPreviewDialog> self, ProviderContainer* container, std::int64_t billId);
  static Task<void> openExactPrint(QPointer<BillPreviewDialog> self, ProviderContainer* container, Bill bill);
  void showLines(const std::vector<BillItem>& lines);

  ProviderContainer& container_;
  Bill bill_;
  QStackedWidget* content_;
};

Task<void> showBillPreview(QWidget* host, ProviderContainer& container, Bill bill);

// The lines of a live bill in their order; empty when the read fails.
Task<std::vector<BillItem>> liveBillLines(std::shared_ptr<AppDatabase> database, std::int64_t billId);

}  // namespace morvado
