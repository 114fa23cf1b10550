/*
 * Lets the user tick reports and saves them as one CSV or as a ZIP of several. selected_ and
 * exporting_ are the state; every change to them is followed by refresh(), which sets the boxes,
 * toggles and buttons from it. A tick arrives through choose, a section's toggle through
 * toggleAll. startExport then passes copies of the selection and range to exportSteps, a coroutine
 * that may outlive the dialog and so checks for it after waiting.
 */
#include "features/reports/presentation/custom_report_export_dialog.h"

#include "core/database/app_database.h"
#include "core/logging/error_text.h"
#include "core/utils/clock.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/export_file_saver.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"
#include "features/reports/data/custom_report_export.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace morvado {

namespace {

constexpr int kCustomExportWidth = 480;
constexpr int kCustomExportWideFrom = 520;
constexpr int kCustomExportListHeight = 330;
const QString kCustomExportDayForm = QStringLiteral("MMM d, yyyy");

// A tap anywhere on the row ticks its box, as on the box itself.
class CustomReportTileFrame : public QFrame {
 public:
  CustomReportTileFrame(QCheckBox* box, QWidget* parent) : QFrame(parent), box_(box) {}

 protected:
  // Acts on release, and only inside the row, so a press can be called off by dragging away. A
  // click on the box itself is handled by the box and does not reach this frame, so it is not
  // toggled twice. The click goes through the box's own signal and so ends in choose().
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && box_->isEnabled() && rect().contains(event->position().toPoint())) {
      box_->click();
    }
    QFrame::mouseReleaseEvent(event);
  }

 private:
  QCheckBox* box_;
};

// A key outside this list falls back to the general table icon.
QString customReportIconName(const QString& key) {
  static const QStringList kKnown{QStringLiteral("receipt_long"), QStringLiteral("list_alt"),
                                  QStringLiteral("show_chart"),   QStringLiteral("category"),
                                  QStringLiteral("payments"),     QStringLiteral("inventory_2"),
                                  QStringLiteral("account_balance"), QStringLiteral("warehouse"),
                                  QStringLiteral("people"),       QStringLiteral("folder")};
  return kKnown.contains(key) ? key : QStringLiteral("table_chart");
}

// Registers a way to build this dialog by name, with a range from 30 days before the clock's today
// up to today. It has no parent, so it gets the full width.
const ShotRegistration kCustomExportShot{"custom-export", [](ProviderContainer& container) -> QWidget* {
                                           const QDate today = container.read(clockProvider)->now().date();
                                           return new CustomReportExportDialog(
                                               container, ReportRange::days(today.addDays(-30), today));
                                         }};

}  // namespace

CustomReportExportDialog::CustomReportExportDialog(ProviderContainer& container, ReportRange range, QWidget* parent)
    : QDialog(parent), container_(container), range_(std::move(range)) {
  setObjectName(QStringLiteral("customReportExportDialog"));
  setWindowTitle(QStringLiteral("Custom export"));
  const QWidget* window = parent ? parent->window() : nullptr;
  // In a window narrower than 520 px the content leaves 40 px free: 500 gives 460. The two rules
  // meet at the limit, as 520 - 40 is 480. Without a parent the full 480 is used.
  const int width = !window || window->width() >= kCustomExportWideFrom ? kCustomExportWidth : window->width() - 40;
  auto* column = new QVBoxLayout(this);
  column->setSpacing(10);
  // As large as what it shows, whatever the window.
  column->setSizeConstraint(QLayout::SetFixedSize);
  auto* title = new QLabel(windowTitle(), this);
  setTextStyle(title, TextStyle::titleLarge);
  column->addWidget(title);
  auto* note = new QLabel(QStringLiteral("Choose what to export. Sales reports use the selected date range; master "
                                         "data exports the full list."),
                          this);
  note->setWordWrap(true);
  setTextStyle(note, TextStyle::bodySmall);
  note->setFixedWidth(width);
  column->addWidget(note);

  const QColor primary = AppTheme::primaryOf(this);
  QColor tint = primary;
  tint.setAlphaF(0.08f);
  auto* rangeBox = new QFrame(this);
  rangeBox->setObjectName(QStringLiteral("customExportRangeBox"));
  // The selector names the box because a QLabel is a QFrame too: a plain QFrame rule would tint
  // the label inside a second time. HexArgb carries the 8% alpha.
  rangeBox->setStyleSheet(QStringLiteral("QFrame#customExportRangeBox { background: %1; border-radius: 10px; }")
                              .arg(tint.name(QColor::HexArgb)));
  auto* rangeRow = new QHBoxLayout(rangeBox);
  rangeRow->setContentsMargins(12, 8, 12, 8);
  rangeRow->addWidget(new MaterialIcon(QStringLiteral("date_range"), 18, IconStyle::outlined, rangeBox));
  auto* rangeLabel = new QLabel(range_.firstDay().toString(kCustomExportDayForm) + QStringLiteral(" \u2192 ") +
                                    range_.lastDay().toString(kCustomExportDayForm),
                                rangeBox);
  rangeLabel->setObjectName(QStringLiteral("customExportRange"));
  rangeRow->addWidget(rangeLabel, 1);
  column->addWidget(rangeBox);

  // Filled before the headers are made, since sectionHeader stores its toggle in the entry with
  // its index. Index 0 is the reports that follow the range, 1 the master data.
  sections_ = {{dateRangeReportTypes()}, {masterDataReportTypes()}};
  auto* list = new QWidget;
  auto* tiles = new QVBoxLayout(list);
  tiles->setContentsMargins(0, 0, 0, 0);
  tiles->setSpacing(2);
  tiles->addWidget(sectionHeader(QStringLiteral("Sales & transactions"), 0, list));
  for (CustomReportType type : sections_[0].types) tiles->addWidget(reportTile(type, list));
  tiles->addSpacing(10);
  tiles->addWidget(sectionHeader(QStringLiteral("Master data"), 1, list));
  for (CustomReportType type : sections_[1].types) tiles->addWidget(reportTile(type, list));
  tiles->addStretch();
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("customExportList"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(list);
  scroll->setFixedSize(width, kCustomExportListHeight);
  column->addWidget(scroll, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancel_->setObjectName(QStringLiteral("customExportCancel"));
  cancel_->setAutoDefault(false);
  setButtonKind(cancel_, ButtonKind::text);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  buttons->addWidget(cancel_);
  spinner_ = new CircularProgressIndicator(16, 2, this);
  spinner_->hide();
  buttons->addWidget(spinner_);
  export_ = new QPushButton(this);
  export_->setObjectName(QStringLiteral("customExportDownload"));
  // A scanner's Enter must not start an export.
  export_->setAutoDefault(false);
  setButtonKind(export_, ButtonKind::filled);
  connect(export_, &QPushButton::clicked, this, [this] { startExport(); });
  buttons->addWidget(export_);
  column->addLayout(buttons);
  // Comes last because it touches every box, toggle and button created above; it also gives the
  // toggles and the export button their first text.
  refresh();
}

// Builds a section's heading with its toggle and records the toggle in sections_, where refresh()
// finds it. The section's index selects both the entry and the object name.
QWidget* CustomReportExportDialog::sectionHeader(const QString& title, std::size_t section, QWidget* parent) {
  auto* header = new QWidget(parent);
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(4, 6, 0, 2);
  auto* label = new QLabel(title, header);
  label->setStyleSheet(QStringLiteral("font-weight: 700;"));
  row->addWidget(label, 1);
  auto* toggle = new QPushButton(header);
  toggle->setObjectName(section == 0 ? QStringLiteral("customExportSalesToggle")
                                     : QStringLiteral("customExportMasterToggle"));
  toggle->setAutoDefault(false);
  setButtonKind(toggle, ButtonKind::text);
  toggle->setStyleSheet(QStringLiteral("padding: 2px 8px;"));
  // Whether to select or clear is decided at the click, from the selection as it is then. With 2
  // of 5 ticked the click selects all 5; the next one clears them.
  connect(toggle, &QPushButton::clicked, this, [this, section] {
    const std::vector<CustomReportType>& types = sections_[section].types;
    const bool all = std::all_of(types.begin(), types.end(), [this](CustomReportType t) { return selected_.contains(t); });
    toggleAll(!all, types);
  });
  row->addWidget(toggle);
  sections_[section].toggle = toggle;
  toggles_.push_back(toggle);
  return header;
}

// The box is made first without a parent because the frame's constructor needs it, then moved into
// the frame. It is also kept in checks_ under its type, so that refresh() can set it from
// selected_.
QWidget* CustomReportExportDialog::reportTile(CustomReportType type, QWidget* parent) {
  const CustomReportInfo& info = customReportInfo(type);
  auto* box = new QCheckBox(QString::fromUtf8(info.label));
  box->setObjectName(QStringLiteral("customReport_") + QString::fromLatin1(info.fileBase));
  box->setStyleSheet(QStringLiteral("font-weight: 600;"));
  auto* tile = new CustomReportTileFrame(box, parent);
  tile->setCursor(Qt::PointingHandCursor);
  box->setParent(tile);
  auto* row = new QHBoxLayout(tile);
  row->setContentsMargins(4, 4, 4, 4);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(0);
  texts->addWidget(box);
  auto* description = new QLabel(QString::fromUtf8(info.description), tile);
  description->setWordWrap(true);
  setTextStyle(description, TextStyle::bodySmall);
  description->setContentsMargins(24, 0, 0, 0);
  texts->addWidget(description);
  row->addLayout(texts, 1);
  row->addWidget(new MaterialIcon(customReportIconName(QString::fromLatin1(info.iconKey)), 20, IconStyle::outlined,
                                  tile),
                 0, Qt::AlignVCenter);
  // Fires for changes made by the user; those made by refresh() are blocked there.
  connect(box, &QCheckBox::toggled, this, [this, type](bool on) { choose(type, on); });
  checks_[type] = box;
  return tile;
}

void CustomReportExportDialog::choose(CustomReportType type, bool on) {
  if (on) {
    selected_.insert(type);
  } else {
    selected_.erase(type);
  }
  refresh();
}

// Changes only the set, leaving the other section's types alone, and redraws once at the end; the
// boxes follow in refresh().
void CustomReportExportDialog::toggleAll(bool select, const std::vector<CustomReportType>& types) {
  for (CustomReportType type : types) {
    if (select) {
      selected_.insert(type);
    } else {
      selected_.erase(type);
    }
  }
  refresh();
}

// Brings every control in line with selected_ and exporting_. It changes neither, so it can be
// called after any change, however often.
void CustomReportExportDialog::refresh() {
  for (const auto& [type, box] : checks_) {
    // Without the blocker, setChecked would emit toggled for each box that changes, and choose()
    // would call refresh() again from inside this loop.
    const QSignalBlocker quiet(box);
    box->setChecked(selected_.contains(type));
    box->setEnabled(!exporting_);
  }
  for (const Section& section : sections_) {
    const bool all = std::all_of(section.types.begin(), section.types.end(),
                                 [this](CustomReportType type) { return selected_.contains(type); });
    section.toggle->setText(all ? QStringLiteral("Clear") : QStringLiteral("Select all"));
    section.toggle->setEnabled(!exporting_);
  }
  // Only the button is disabled: Escape can still close the dialog during an export, which is why
  // exportSteps looks for it again after each wait it follows with work on the dialog.
  cancel_->setEnabled(!exporting_);
  const std::size_t count = selected_.size();
  spinner_->setVisible(exporting_);
  const QColor onButton = Qt::white;
  // The text tells what will be saved, matching the branch in exportSteps: none or one chosen
  // reads "Download CSV", three read "Download 3 as ZIP". With none chosen the button is disabled
  // below.
  if (exporting_) {
    export_->setText(QStringLiteral("Exporting\u2026"));
    export_->setIcon(QIcon());
  } else if (count <= 1) {
    export_->setText(QStringLiteral("Download CSV"));
    export_->setIcon(materialIcon(QStringLiteral("download"), 18, IconStyle::outlined, onButton));
  } else {
    export_->setText(QStringLiteral("Download %1 as ZIP").arg(count));
    export_->setIcon(materialIcon(QStringLiteral("folder_zip"), 18, IconStyle::outlined, onButton));
  }
  export_->setEnabled(count >= 1 && !exporting_);
}

// exporting_ is set before the steps are spawned, so a failure finds it set and can reset it,
// however early it comes. It also turns away a second start.
void CustomReportExportDialog::startExport() {
  if (selected_.empty() || exporting_) return;
  exporting_ = true;
  refresh();
  spawn(exportSteps(this, &container_, selected_, range_));
}

// Static, and given everything by value or pointer, so that it never needs the dialog to go on.
// Builds the chosen reports, saves them and closes the dialog; a failure leaves it open with the
// selection kept, ready for another try.
Task<void> CustomReportExportDialog::exportSteps(QPointer<CustomReportExportDialog> dialog,
                                                 ProviderContainer* container, std::set<CustomReportType> chosen,
                                                 ReportRange range) {
  std::exception_ptr failure;
  try {
    const QDate today = container->read(clockProvider)->now().date();
    const std::vector<BuiltReport> files = co_await CustomReportExport::buildSelected(
        container->read(appDatabaseProvider)->reports(), chosen, range, today);
    // Closed while the reports were built: nothing is saved.
    if (!dialog) co_return;
    // No wait lies between the check above and the save calls, so the dialog is still there to
    // serve as their parent.
    const std::shared_ptr<ExportFileSaver> saver = container->read(exportFileSaverProvider);
    if (files.size() == 1) {
      co_await saver->saveText(files.front().csv, dialog.data(), QStringLiteral("Save custom report"), files.front().name);
    } else {
      std::vector<ZipTextFile> entries;
      // The text goes first and the file name second, the same order as in saveText above.
      for (const BuiltReport& file : files) entries.push_back({file.csv, file.name});
      co_await saver->saveZipFromTextFiles(dialog.data(),
                                           QStringLiteral("Save custom reports (%1 files)").arg(files.size()),
                                           CustomReportExport::multiExportZipName(range), std::move(entries));
    }
    // Saved, or the save dialog was cancelled: either way the export is over.
    if (dialog) dialog->accept();
    co_return;
  } catch (...) {
    // Only stored here and reported below, once the handler has been left.
    failure = std::current_exception();
  }
  // With the dialog gone, the failure is dropped without a message.
  if (!dialog) co_return;
  showAppSnackBar(QStringLiteral("Export failed: ") + errorText(failure), kSnackBarError);
  // Reset before refresh(), which reads it to enable the controls again and bring back the
  // button's text.
  dialog->exporting_ = false;
  dialog->refresh();
}

// Returns at once, since open() does not wait for the dialog. Nobody keeps the pointer, so the
// dialog deletes itself on closing, and that is what clears the QPointer in a running export. Only
// the host's window is blocked meanwhile.
void showCustomReportExportDialog(QWidget* host, ProviderContainer& container, ReportRange range) {
  auto* dialog = new CustomReportExportDialog(container, std::move(range), host);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::WindowModal);
  dialog->open();
}

}  // namespace morvado
