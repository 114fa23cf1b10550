// The exact-print dialog: a bill's roll PDF at the current paper width, as
// strict mode prints it, drawn page by page on a light grey ground.
//
//   co_await showReceiptPdfPreview(this, container, bill, items, formatBillLabel(bill));
#pragma once

#include "core/database/generated/bill_items_table.h"
#include "core/database/generated/bills_table.h"
#include "core/providers/provider_container.h"
#include "core/utils/task.h"

#include <QDialog>
#include <QImage>

#include <vector>

class QStackedWidget;
class QLabel;
class QVBoxLayout;

namespace morvado {

class ReceiptPdfPreviewDialog : public QDialog {
  Q_OBJECT

 public:
  ReceiptPdfPreviewDialog(const QString& title, int paperWidthMm, QWidget* parent = nullptr);

  void showPages(const std::vector<QImage>& pages);
  void showFailure(const QString& error);

 private:
  QStackedWidget* document_;
  QLabel* failure_;
  QVBoxLayout* pages_;
};

// Builds the PDF at once and completes when the dialog closes.
Task<void> showReceiptPdfPreview(QWidget* parent, ProviderContainer& container, Bill bill,
                                 std::vector<BillItem> items, QString title);

}  // namespace morvado
