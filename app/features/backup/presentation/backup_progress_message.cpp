/*
 * Draws a shared BackupProgress into the snack bar: once on construction, then on each clock tick
 * until destruction. Every tick reads the counters afresh, so the code doing the backup only has
 * to write them. The message shares the bar with others, so update() and the destructor both check
 * that the bar on show is still the one put up here.
 */
#include "features/backup/presentation/backup_progress_message.h"

#include "core/widgets/app_snack_bar.h"

#include <algorithm>
#include <chrono>

namespace morvado {

namespace {

constexpr auto kProgressInterval = std::chrono::milliseconds(500);

}  // namespace

QString backupProgressText(const BackupProgress& progress) {
  const QString working = QStringLiteral("⬇ Creating full backup… ");
  if (progress.step == BackupProgress::Step::snapshot) return working + QStringLiteral("copying the database");
  const qint64 total = progress.bytesTotal;
  if (total <= 0) return working + QStringLiteral("writing the archive");
  // Shifting by 20 divides by 1,048,576 and rounds down: 12,900,000 of 314,572,800 bytes reads "12
  // of 300 MB". A total under one megabyte is raised to 1, so the text does not say "of 0 MB".
  return working + QStringLiteral("writing the archive: %1 of %2 MB")
                       .arg(progress.bytesDone >> 20)
                       .arg(std::max<qint64>(total >> 20, 1));
}

BackupProgressMessage::BackupProgressMessage(QPointer<QWidget> context, std::shared_ptr<Clock> clock,
                                             std::shared_ptr<BackupProgress> progress)
    : context_(std::move(context)), progress_(std::move(progress)) {
  update();
  ticking_ = clock->periodic(kProgressInterval, [this] { update(); });
}

BackupProgressMessage::~BackupProgressMessage() {
  SnackBarMessenger* messenger = scaffoldMessengerKey();
  if (bar_ && messenger != nullptr && messenger->current() == bar_) messenger->hideCurrent();
}

void BackupProgressMessage::update() {
  SnackBarMessenger* messenger = scaffoldMessengerKey();
  if (!context_ || *closedByOwner_ || messenger == nullptr) return;
  const QString text = backupProgressText(*progress_);
  if (!bar_ || messenger->current() != bar_) {
    messenger->showUntilClosed(text, kBackupWorkingBlue);
    bar_ = messenger->current();
    if (!bar_) return;
    // The handler shares the flag instead of capturing this, because the bar can outlive this
    // object.
    QObject::connect(bar_, &SnackBar::closeRequested, bar_, [closed = closedByOwner_] { *closed = true; });
  }
  bar_->setMessage(text);
  const qint64 total = progress_->step == BackupProgress::Step::snapshot ? 0 : progress_->bytesTotal.load();
  bar_->showProgress(progress_->bytesDone, total);
}

}  // namespace morvado
