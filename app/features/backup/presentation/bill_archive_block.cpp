/*
 * Shows how many bills are active and archived, lets the user choose how many days stay active,
 * and moves older bills to the archive on request. The slider only writes the retention setting; a
 * listener on that setting then redraws the window text and asks for new counts. Counts arrive
 * asynchronously and also decide whether the backup advice appears. An archive run goes through
 * manager approval, a confirmation and the archive service, then raises a counter so that counts
 * requested before it finished are dropped.
 */
#include "features/backup/presentation/bill_archive_block.h"

#include "core/providers/core_providers.h"
#include "core/utils/subscription.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/theme_roles.h"
#include "features/dashboard/data/dashboard_stats.h"
#include "features/settings/data/bill_archive_settings.h"
#include "features/backup/presentation/backup_service.h"
#include "features/staff/presentation/manager_approval.h"
#include "features/reports/presentation/sales_report_export.h"
#include "core/widgets/settings_tiles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <chrono>

namespace morvado {

namespace {

// Either limit alone brings up the backup advice, and both are inclusive.
constexpr std::int64_t kAdviceFromTotal = 1500;
constexpr std::int64_t kAdviceFromArchived = 300;
const QColor kOrange{0xEF, 0x6C, 0x00};

// Not a coroutine itself: the dialog text is built before the task is returned, so the cutoff
// reference is not needed once the dialog is waiting.
Task<bool> confirmArchive(QWidget* parent, const QDateTime& cutoff) {
  return askToConfirm(
      parent,
      {.objectName = QStringLiteral("archiveDialog"),
       .title = QStringLiteral("Archive old bills?"),
       .text = QStringLiteral("Every bill before ") + QLocale().toString(cutoff.date(), QStringLiteral("MMM d, yyyy")) +
               QStringLiteral(" will be moved to cold storage on this device. This cannot be undone from "
                              "the app.\n\nTip: If you need bill history outside this device, save a "
                              "database backup or export sales to CSV first (see the backup note below)."),
       .confirm = QStringLiteral("Archive")});
}

}  // namespace

BillArchiveBlock::BillArchiveBlock(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  auto* title = new QHBoxLayout;
  title->addWidget(new MaterialIcon(QStringLiteral("archive"), 22, IconStyle::outlined, this));
  title->addWidget(sectionHeading(QStringLiteral("Bill archive (time partition)"), this), 1);
  column->addLayout(title);
  column->addWidget(sectionNote(QStringLiteral("Bills older than the window below are moved to an archive table on this "
                                               "device. Recent billing stays fast; reports and reprints still include "
                                               "archived bills."),
                                this));
  window_ = new QLabel(this);
  window_->setStyleSheet(QStringLiteral("font-weight: 600;"));
  column->addWidget(window_);

  auto* sliderRow = new QHBoxLayout;
  slider_ = new QSlider(Qt::Horizontal, this);
  // The range is set before valueChanged is connected. Narrowing it can move the value and emit
  // the signal, which would otherwise store a new setting just by opening the block.
  slider_->setRange(kSliderMin, kSliderMax);
  slider_->setSingleStep(kSliderStep);
  slider_->setPageStep(kSliderStep);
  slider_->setTickInterval(kSliderStep);
  sliderValue_ = new QLabel(this);
  sliderValue_->setFixedWidth(56);
  sliderRow->addWidget(slider_, 1);
  sliderRow->addWidget(sliderValue_);
  column->addLayout(sliderRow);
  // The slider moves in steps of ten days, so what it stores is always a multiple of ten.
  connect(slider_, &QSlider::valueChanged, this, [this](int value) {
    // Dragging can stop between steps, so the value is rounded to the nearest one: with a step of
    // ten, 94 gives 9.4, then 9, and stores 90, while 95 gives 9.5, then 10, and stores 100.
    const int days = static_cast<int>(std::lround(value / double(kSliderStep))) * kSliderStep;
    spawn(container_.notifier(billArchiveRetentionDaysProvider)->setDays(days));
  });

  counts_ = new QLabel(this);
  countsNote_ = sectionNote(QStringLiteral("Bill data (active and archived) lives in one database on this device. Use "
                                           "Backup & Sync above for a local ZIP, export sales to CSV, or cloud uploads "
                                           "and daily scheduled backups."),
                            this);
  column->addWidget(counts_);
  column->addWidget(countsNote_);

  advice_ = new QFrame(this);
  advice_->setObjectName(QStringLiteral("backupAdvice"));
  // The selector names this one frame. Without it the border and background would also apply to
  // the labels inside.
  advice_->setStyleSheet(QStringLiteral("#backupAdvice { background: rgba(255, 193, 7, 0.15); border: 1px solid "
                                        "rgba(255, 160, 0, 0.6); border-radius: 10px; }"));
  auto* adviceRow = new QHBoxLayout(advice_);
  adviceRow->addWidget(new MaterialIcon(QStringLiteral("backup"), 22, IconStyle::outlined, advice_), 0, Qt::AlignTop);
  auto* adviceColumn = new QVBoxLayout;
  adviceText_ = new QLabel(advice_);
  adviceText_->setWordWrap(true);
  adviceColumn->addWidget(adviceText_);
  auto* adviceButtons = new QHBoxLayout;
  download_ = new QPushButton(QStringLiteral("Download backup (ZIP)"), advice_);
  exportCsv_ = new QPushButton(QStringLiteral("Export sales CSV"), advice_);
  for (QPushButton* button : {download_, exportCsv_}) {
    setButtonKind(button, ButtonKind::outlined);
    adviceButtons->addWidget(button);
  }
  adviceButtons->addStretch();
  adviceColumn->addLayout(adviceButtons);
  adviceRow->addLayout(adviceColumn, 1);
  connect(download_, &QPushButton::clicked, this, [this] {
    spawn(container_.read(backupServiceProvider)->createBackup(QPointer<QWidget>(this)));
  });
  connect(exportCsv_, &QPushButton::clicked, this,
          [this] { spawn(exportSalesReport(QPointer<QWidget>(this), &container_)); });
  column->addWidget(advice_);

  archive_ = new QPushButton(QStringLiteral("Archive bills older than window"), this);
  setButtonKind(archive_, ButtonKind::filled);
  column->addWidget(archive_, 0, Qt::AlignLeft);
  // Approval comes before anything else, and a refusal ends the click silently. The days are read
  // now and passed by value, so a later slider change does not alter a run already started.
  connect(archive_, &QPushButton::clicked, this, [this] {
    if (!managerApproves(container_)) return;
    spawn(archiveOldBills(QPointer(this), &container_, container_.read(billArchiveRetentionDaysProvider)));
  });

  showWindow(container_.read(billArchiveRetentionDaysProvider));
  // Puts up the loading text first, so the labels have content until the query answers.
  showCounts(std::nullopt);
  queryCounts();
  // The callback captures this, so the subscription must end with the widget. Old counts stay on
  // screen during the new query, because the loading state is not set here.
  keepUntilDestroyed(this, container_.listen(billArchiveRetentionDaysProvider, [this](int days) {
                       showWindow(days);
                       queryCounts();
                     }));
}

QString BillArchiveBlock::windowText() const { return window_->text(); }
QString BillArchiveBlock::countsText() const { return counts_->text(); }
// Uses isHidden because isVisible would also be false whenever a parent is not on screen, even
// with the advice switched on.
bool BillArchiveBlock::showsBackupAdvice() const { return !advice_->isHidden(); }

void BillArchiveBlock::showWindow(int days) {
  window_->setText(QStringLiteral("Active window: ") + QString::number(days) + QStringLiteral(" days"));
  // Without the blocker, setValue would emit valueChanged and write the setting back. A stored 95
  // would become 100 merely by being displayed.
  const QSignalBlocker quiet(slider_);
  // Only the handle is clamped. Both labels show the stored number of days, even when it lies
  // outside the slider's range.
  slider_->setValue(std::clamp(days, kSliderMin, kSliderMax));
  sliderValue_->setText(QString::number(days) + QStringLiteral(" d"));
}

void BillArchiveBlock::queryCounts() {
  // The counter is copied at the start of the query, marking which archive run the answer belongs
  // to.
  spawn(loadCounts(QPointer(this), container_.read(billArchiveServiceProvider), refreshCounter_));
}

// The shared pointer is taken by value, so the service stays alive while the query is suspended
// even if the block is destroyed.
Task<void> BillArchiveBlock::loadCounts(QPointer<BillArchiveBlock> self, std::shared_ptr<BillArchiveService> archive,
                                        int run) {
  const BillCounts counts = co_await archive->billCounts();
  // Counts asked for before the last archive run are stale.
  if (self && self->refreshCounter_ == run) self->showCounts(counts);
}

// An empty value means the counts are still loading: the note and the advice are hidden until real
// numbers arrive.
void BillArchiveBlock::showCounts(std::optional<BillCounts> counts) {
  countsNote_->setVisible(counts.has_value());
  if (!counts) {
    counts_->setText(QStringLiteral("Loading bill counts…"));
    setTextStyle(counts_, TextStyle::bodySmall);
    advice_->hide();
    return;
  }
  setTextStyle(counts_, TextStyle::bodyMedium);
  counts_->setText(QStringLiteral("Active bills: ") + QString::number(counts->active) + QStringLiteral(" · Archived: ") +
                   QString::number(counts->archived));
  const std::int64_t total = counts->active + counts->archived;
  // 1200 active and 299 archived make 1499, so no advice. One more archived bill meets both
  // limits, and 100 active with 300 archived qualifies on the archived count alone.
  const bool advise = total >= kAdviceFromTotal || counts->archived >= kAdviceFromArchived;
  adviceText_->setText(QStringLiteral("You have ") + QString::number(total) + QStringLiteral(" bills (") +
                       QString::number(counts->archived) +
                       QStringLiteral(" archived). That is above the level where we recommend taking a backup so you "
                                      "have bill history outside this device."));
  advice_->setVisible(advise);
}

// The container is used after the waits even when the block is gone, so it must outlive this task.
Task<void> BillArchiveBlock::archiveOldBills(QPointer<BillArchiveBlock> self, ProviderContainer* container, int days) {
  const QDateTime now = container->read(clockProvider)->now();
  // The cutoff is fixed before the dialog opens, so the date confirmed is the one used however
  // long the dialog stays up. The 64-bit type is needed: 30 days are 2,592,000,000 ms, more than a
  // 32-bit int holds. Days count as exactly 24 hours, so a clock change can shift the local hour.
  const QDateTime cutoff = now.addMSecs(-std::int64_t{days} * 24 * 60 * 60 * 1000);
  const bool confirmed = co_await confirmArchive(self, cutoff);
  // The block may have been closed while the dialog was open. In that case nothing is archived,
  // even if the answer was yes.
  if (!confirmed || !self) co_return;
  showAppSnackBar(QStringLiteral("Archiving bills…"), QColor(0x32, 0x32, 0x32), std::chrono::seconds(30));
  const int moved = co_await container->read(billArchiveServiceProvider)->archiveBillsBefore(cutoff);
  // Done before the check on self, because the bills have moved whether or not the block is still
  // open, and the dashboard figures must be recomputed.
  container->invalidate(dashboardStatsProvider);
  // Takes down the progress message, which could otherwise stay for up to 30 seconds after the
  // work is finished.
  if (scaffoldMessengerKey()) scaffoldMessengerKey()->hideCurrent();
  if (!self) co_return;
  if (moved != 0) {
    showAppSnackBar(QStringLiteral("Archived ") + QString::number(moved) + QStringLiteral(" bills."), kSnackBarGreen,
                    std::chrono::seconds(4));
  } else {
    showAppSnackBar(QStringLiteral("No bills matched that cutoff."), kOrange, std::chrono::seconds(4));
  }
  // Must come before queryCounts. Raised afterwards, it would make the new query look stale, its
  // answer would be dropped, and the label would remain on the loading text.
  ++self->refreshCounter_;
  self->showCounts(std::nullopt);
  self->queryCounts();
}

}  // namespace morvado
