/*
 * Builds a modal progress window and links it to work that may run on another thread. Reports
 * travel through progress_ into a lambda, which queues them for showStep() on the UI thread. Both
 * the Cancel button and closing the window call progress_.cancel(), yet the object lives on until
 * the caller runs finish().
 */
#include "features/inventory/presentation/bulk_progress_dialog.h"

#include "core/widgets/theme_roles.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace morvado {

BulkProgressDialog::BulkProgressDialog(const QString& title, QWidget* parent) : QDialog(parent) {
  setWindowTitle(title);
  setModal(true);
  auto* column = new QVBoxLayout(this);
  auto* heading = new QLabel(title, this);
  setTextStyle(heading, TextStyle::titleMedium);
  bar_ = new QProgressBar(this);
  // A range of 0 to 0 makes the bar a busy indicator until the first report with a non-zero total.
  bar_->setRange(0, 0);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  setButtonKind(cancel_, ButtonKind::text);
  column->addWidget(heading);
  column->addWidget(bar_);
  column->addWidget(cancel_, 0, Qt::AlignRight);

  // The listener may run on the database worker: it hands the figures to the UI thread.
  auto self = std::make_shared<QPointer<BulkProgressDialog>>(this);
  progress_ = BulkProgress([self](std::size_t done, std::size_t total) {
    // The application is the context object because the dialog may be gone by then; the pointer is
    // tested only inside the queued call.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, done, total] {
          if (*self) (*self)->showStep(done, total);
        },
        Qt::QueuedConnection);
  });
  connect(cancel_, &QPushButton::clicked, this, [this] {
    progress_.cancel();
    cancel_->setEnabled(false);
    cancel_->setText(QStringLiteral("Cancelling…"));
  });
  // Closing the window is cancelling too; finish() is what ends the dialog.
  connect(this, &QDialog::rejected, this, [this] { progress_.cancel(); });
  open();
}

void BulkProgressDialog::showStep(std::size_t done, std::size_t total) {
  if (total == 0) return;
  bar_->setRange(0, static_cast<int>(total));
  // QProgressBar ignores values outside its range, so 12 of 10 is shown as 10.
  bar_->setValue(static_cast<int>(std::min(done, total)));
}

void BulkProgressDialog::finish() {
  // Drops every connection to rejected, so a late close can't cancel work that has already ended.
  disconnect(this, &QDialog::rejected, nullptr, nullptr);
  accept();
  deleteLater();
}

}  // namespace morvado
