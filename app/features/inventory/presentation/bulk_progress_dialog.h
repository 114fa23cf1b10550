// The progress of a long import or export, with a Cancel button that stops
// it before it applies anything. The worker reports through progress(); the
// dialog follows on the UI thread and closes itself with finish().
//
//   auto* waiting = new BulkProgressDialog(QStringLiteral("Importing items…"), screen);
//   ItemImportResult done = co_await ItemBulkIO::apply(db, plan, {.progress = waiting->progress()});
//   waiting->finish();
#pragma once

#include "features/inventory/data/bulk_progress.h"

#include <QDialog>
#include <QProgressBar>
#include <QPushButton>

namespace morvado {

class BulkProgressDialog : public QDialog {
 public:
  BulkProgressDialog(const QString& title, QWidget* parent);

  // Safe to report from any thread.
  const BulkProgress& progress() const { return progress_; }
  void finish();
  QProgressBar* bar() const { return bar_; }
  QPushButton* cancelButton() const { return cancel_; }

 private:
  void showStep(std::size_t done, std::size_t total);

  QProgressBar* bar_ = nullptr;
  QPushButton* cancel_ = nullptr;
  BulkProgress progress_;
};

}  // namespace morvado
