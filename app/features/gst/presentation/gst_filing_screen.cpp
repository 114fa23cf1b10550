/*
 * Shows the GSTR-3B figures and GSTR-1 counts of a chosen period and exports the GSTR-1 workbook.
 * A new period, shop state or GSTIN leads to reload(), which starts a compute task under a new
 * generation number. The task reads the profile and state, has the return computed, and hands the
 * outcome to showFigures or showFailure unless a newer task has started. showFigures keeps the
 * data in shown_, and the export works from that, so the file matches the figures on screen. Tasks
 * hold the screen by QPointer, since it can be closed while they wait.
 */
#include "features/gst/presentation/gst_filing_screen.h"

#include "core/database/app_database.h"
#include "core/l10n/currency_notifier.h"
#include "core/logging/error_text.h"
#include "core/utils/background.h"
#include "core/utils/clock.h"
#include "core/utils/completer.h"
#include "core/utils/subscription.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/card.h"
#include "core/widgets/damped_scroll_view.h"
#include "core/widgets/export_file_saver.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/theme_roles.h"
#include "domain/gst_state_codes.h"
#include "features/settings/data/gst_settings.h"
#include "features/gst/data/gst_returns.h"
#include "core/widgets/shot_registry.h"
#include "features/gst/presentation/gst_settings_card.h"
#include "features/reports/presentation/sales_shot_fixture.h"
#include "features/settings/data/shop_profile_notifier.h"
#include "features/settings/presentation/settings_routes.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace morvado {

namespace {

const QColor kGstWarningColour{0xED, 0x89, 0x36};

QLabel* gstFilingText(const QString& text, TextStyle style, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  setTextStyle(label, style);
  label->setWordWrap(true);
  return label;
}

QLabel* gstFilingHeading(const QString& text, int pixelSize, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: 700;").arg(pixelSize));
  label->setWordWrap(true);
  return label;
}

// A label and its value on one line; the value carries the label as its "figure", for those who read it back.
void addGstFigure(QVBoxLayout* column, const QString& label, const QString& value, QWidget* parent, bool bold = false) {
  auto* row = new QHBoxLayout;
  row->setSpacing(12);
  QLabel* name = gstFilingText(label, TextStyle::bodyMedium, parent);
  QLabel* shown = new QLabel(value, parent);
  shown->setObjectName(QStringLiteral("gstFigure"));
  shown->setProperty("figure", label);
  shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  if (bold) {
    name->setStyleSheet(QStringLiteral("font-weight: 700;"));
    shown->setStyleSheet(QStringLiteral("font-weight: 700;"));
  }
  row->addWidget(name, 1);
  row->addWidget(shown);
  column->addLayout(row);
}

QVBoxLayout* gstFilingCardColumn(QWidget* card) {
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(16, 14, 16, 14);
  column->setSpacing(8);
  return column;
}

QWidget* gstWarningCard(const QString& warning, const std::function<void()>& fix, QWidget* parent) {
  auto* card = new QFrame(parent);
  card->setObjectName(QStringLiteral("gstWarning"));
  QColor tint = kGstWarningColour;
  tint.setAlphaF(0.12);
  QColor edge = kGstWarningColour;
  edge.setAlphaF(0.45);
  // QLabel is itself a QFrame, so without the object name in the selector the border would also be
  // drawn around the labels inside.
  card->setStyleSheet(QStringLiteral("QFrame#gstWarning { background: %1; border: 1px solid %2; border-radius: 12px; }")
                          .arg(tint.name(QColor::HexArgb), edge.name(QColor::HexArgb)));
  auto* row = new QHBoxLayout(card);
  row->setContentsMargins(14, 10, 14, 10);
  row->setSpacing(12);
  auto* icon = new MaterialIcon(QStringLiteral("warning"), 22, IconStyle::outlined, card);
  icon->setColor(kGstWarningColour);
  row->addWidget(icon, 0, Qt::AlignTop);
  QLabel* text = gstFilingText(warning, TextStyle::bodyMedium, card);
  text->setObjectName(QStringLiteral("gstWarningText"));
  text->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
  row->addWidget(text, 1);
  // The button depends on the wording of the warning: if the text that comes with the figures no
  // longer says "Shop GSTIN", the card loses its Fix. Other warnings get no button and leave the
  // callback unused.
  if (warning.contains(QStringLiteral("Shop GSTIN"))) {
    auto* button = new QPushButton(QStringLiteral("Fix"), card);
    button->setObjectName(QStringLiteral("gstWarningFix"));
    button->setAutoDefault(false);
    setButtonKind(button, ButtonKind::text);
    QObject::connect(button, &QPushButton::clicked, card, fix);
    row->addWidget(button, 0, Qt::AlignVCenter);
  }
  return card;
}

QWidget* gstr3bCard(const GstReturnData& data, const CurrencyFormatter& money, QWidget* parent) {
  auto* card = new Card(parent);
  card->setObjectName(QStringLiteral("gstr3bCard"));
  QVBoxLayout* column = gstFilingCardColumn(card);
  const auto amount = [&money](Money value) { return money.format(value.rupees(), true); };
  column->addWidget(gstFilingHeading(QStringLiteral("GSTR-3B"), 18, card));
  column->addWidget(gstFilingText(QStringLiteral("Copy these into the portal (3.1 and 3.2)."), TextStyle::bodySmall, card));
  column->addWidget(gstFilingHeading(QStringLiteral("3.1(a) Outward taxable supplies"), 14, card));
  addGstFigure(column, QStringLiteral("Taxable value"), amount(data.totals.taxable()), card);
  addGstFigure(column, QStringLiteral("Integrated tax (IGST)"), amount(data.totals.igst()), card);
  addGstFigure(column, QStringLiteral("Central tax (CGST)"), amount(data.totals.cgst()), card);
  addGstFigure(column, QStringLiteral("State/UT tax (SGST)"), amount(data.totals.sgst()), card);
  addGstFigure(column, QStringLiteral("Total tax"), amount(data.totals.tax()), card, true);
  column->addWidget(gstFilingHeading(QStringLiteral("3.1(c) Nil rated / exempt"), 14, card));
  addGstFigure(column, QStringLiteral("Value"), amount(data.nilRated.rounded()), card);
  // With no such supplies the heading is left out too, whereas the workbook keeps it. States come
  // in the order of the data here, while the workbook sorts them by code.
  if (!data.interStateUnregistered.empty()) {
    column->addWidget(gstFilingHeading(QStringLiteral("3.2 Inter-state to unregistered"), 14, card));
    for (const GstStateAmounts& state : data.interStateUnregistered) {
      addGstFigure(column, placeOfSupplyLabel(state.stateCode),
                   amount(state.amounts.taxable()) + QStringLiteral(" • IGST ") + amount(state.amounts.igst()), card);
    }
  }
  return card;
}

// Both out pointers must be non-null, as they are set without a check. The note starts empty:
// showFigures connects the button and calls updateGstinNote once the card is in place.
QWidget* gstr1Card(const GstReturnData& data, QLabel** gstinNote, QPushButton** exportButton, QWidget* parent) {
  auto* card = new Card(parent);
  card->setObjectName(QStringLiteral("gstr1Card"));
  QVBoxLayout* column = gstFilingCardColumn(card);
  column->addWidget(gstFilingHeading(QStringLiteral("GSTR-1"), 18, card));
  column->addWidget(gstFilingText(QStringLiteral("Excel workbook with the offline-tool sheets: b2b, b2cl, b2cs, cdnr, "
                                                 "cdnur, hsn(b2b), hsn(b2c), docs — plus a GSTR-3B summary sheet."),
                                  TextStyle::bodySmall, card));
  // The groups the workbook writes: those that returns brought to nothing take no row.
  const auto smallGroups = std::count_if(data.b2cs.begin(), data.b2cs.end(),
                                         [](const GstB2csGroup& group) { return !group.amounts.taxable().isZero(); });
  // Lines are rows per document and rate, not documents: one invoice with items at 5% and 18%
  // counts 2 under B2B.
  const std::pair<const char*, std::int64_t> counts[] = {
      {"Invoices in period", data.invoiceCount},
      {"Cancelled (voided)", data.cancelledCount},
      {"B2B invoice lines (4A)", static_cast<std::int64_t>(data.b2b.size())},
      {"B2C large lines (5)", static_cast<std::int64_t>(data.b2cl.size())},
      {"B2C small groups (7)", smallGroups},
      {"Credit notes — registered (9B)", static_cast<std::int64_t>(data.cdnr.size())},
      {"Credit notes — unregistered (9B)", static_cast<std::int64_t>(data.cdnur.size())},
      {"HSN rows", static_cast<std::int64_t>(data.hsnB2b.size() + data.hsnB2c.size())},
  };
  for (const auto& [label, count] : counts) addGstFigure(column, QString::fromUtf8(label), QString::number(count), card);
  auto* button = new QPushButton(QStringLiteral("Export GSTR-1 (Excel)"), card);
  button->setObjectName(QStringLiteral("gstExportGstr1"));
  button->setAutoDefault(false);
  button->setMinimumHeight(44);
  setButtonKind(button, ButtonKind::filled);
  button->setIcon(materialIcon(QStringLiteral("grid_on"), 18, IconStyle::outlined, Qt::white));
  column->addSpacing(4);
  column->addWidget(button);
  QLabel* note = gstFilingText(QString(), TextStyle::bodySmall, card);
  note->setObjectName(QStringLiteral("gstFilingGstinNote"));
  column->addWidget(note);
  *gstinNote = note;
  *exportButton = button;
  return card;
}

// The signal is connected before reload(), with no wait in between. The constructor's run has
// either ended by then or is outdated by reload(), so only figures read after the seeding end the
// wait. A failed run emits resultsShown too and ends it as well.
Task<void> settleGstFilingShot(ProviderContainer* container, QPointer<GstFilingScreen> screen) {
  co_await seedSalesShot(*container);
  if (!screen) co_return;
  Completer<void> shown;
  // Taken before the completer is moved into the slot below. The slot checks isCompleted because
  // resultsShown comes again with later runs.
  Task<void> figures = shown.task();
  QObject::connect(screen, &GstFilingScreen::resultsShown, screen, [shown = std::move(shown)] {
    if (!shown.isCompleted()) shown.complete();
  });
  screen->reload();
  co_await std::move(figures);
}

const ShotRegistration kGstFilingShot{"gst-filing", [](ProviderContainer& container, const ShotOptions&) {
                                        auto* screen = new GstFilingScreen(container, [](const QString&) {});
                                        return ShotSubject{screen, [screen = QPointer(screen), &container] {
                                                             return settleGstFilingShot(&container, screen);
                                                           }};
                                      }};

}  // namespace

GstFilingScreen::GstFilingScreen(ProviderContainer& container, std::function<void(const QString&)> push, QWidget* parent)
    : QWidget(parent),
      container_(container),
      push_(std::move(push)),
      periods_(gstFilingPeriods(container_.read(clockProvider)->now().date())) {
  setObjectName(QStringLiteral("gstFilingScreen"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(16, 10, 16, 10);
  auto* title = new QLabel(QStringLiteral("GST returns"), this);
  setTextStyle(title, TextStyle::titleLarge);
  bar->addWidget(title, 1);
  outer->addLayout(bar);

  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(16, 8, 16, 24);
  column->setSpacing(14);
  // Passes push_, not push, which was moved from in the initialiser list and may be empty by now.
  settings_ = new GstSettingsCard(container_, {.stateChanged = [this] { reload(); }, .push = push_}, page);
  column->addWidget(settings_);

  auto* periodRow = new QHBoxLayout;
  periodRow->setSpacing(12);
  auto* periodLabel = new QLabel(QStringLiteral("Period"), page);
  periodLabel->setStyleSheet(QStringLiteral("font-weight: 600;"));
  periodRow->addWidget(periodLabel);
  periodBox_ = new QComboBox(page);
  periodBox_->setObjectName(QStringLiteral("gstPeriod"));
  periodBox_->setAccessibleName(QStringLiteral("Period"));
  for (const GstFilingPeriod& period : periods_) periodBox_->addItem(period.label);
  periodBox_->setCurrentIndex(periodIndex_);
  periodRow->addWidget(periodBox_);
  periodRow->addStretch();
  column->addLayout(periodRow);
  // Qt sends activated for the user's choices only, so setCurrentIndex, here or in choosePeriod,
  // does not start a computation of its own.
  connect(periodBox_, &QComboBox::activated, this, &GstFilingScreen::choosePeriod);

  progress_ = new QProgressBar(page);
  progress_->setObjectName(QStringLiteral("gstFilingProgress"));
  progress_->setRange(0, 0);
  progress_->setTextVisible(false);
  progress_->setFixedHeight(4);
  column->addWidget(progress_);
  resultsColumn_ = new QVBoxLayout;
  resultsColumn_->setContentsMargins(0, 0, 0, 0);
  column->addLayout(resultsColumn_);
  column->addStretch();
  auto* scroll = new DampedScrollView(page, 80, nullptr, this);
  scroll->setWidgetResizable(true);
  outer->addWidget(scroll, 1);

  // A GSTIN saved meanwhile (through "Fix") changes the warnings: the figures are computed again.
  keepUntilDestroyed(this, container_.listen(shopProfileProvider, [this](const ShopProfile& profile) {
                       updateGstinNote();
                       if (computedGstin_ && *computedGstin_ != profile.taxId) reload();
                     }));
  // Comes last, because the end of a run needs progress_ and resultsColumn_ to exist.
  reload();
}

// Named after the figures shown, not the period picked, so the name still fits the exported data
// while another period is being computed. Empty without figures.
QString GstFilingScreen::suggestedFileName() const {
  if (!shown_) return {};
  return gstr1FileName(shown_->shopGstin, shown_->period.firstDay());
}

void GstFilingScreen::choosePeriod(int index) {
  if (index < 0 || index >= static_cast<int>(periods_.size())) return;
  periodIndex_ = index;
  if (periodBox_->currentIndex() != index) periodBox_->setCurrentIndex(index);
  reload();
}

// Raising the generation first outdates the runs still under way; they are not stopped, but their
// results are dropped. With March running as 2 and April started as 3, a March run that ends last
// finds 2 != 3 and returns. The old figures stay on screen meanwhile.
void GstFilingScreen::reload() {
  ++generation_;
  spawn(compute(this, &container_, generation_, period().range));
}

// Works through a QPointer and a container pointer: the screen can be destroyed during either
// co_await, so self is tested after each before it is used. The container must outlive the task.
Task<void> GstFilingScreen::compute(QPointer<GstFilingScreen> self, ProviderContainer* container, int generation,
                                    ReportRange period) {
  std::optional<GstReturnData> data;
  QString failure;
  try {
    // The first figures after a start wait for the stored profile, so a GSTIN on file is never missed.
    co_await container->notifier(shopProfileProvider)->loaded();
    if (!self) co_return;
    const QString taxId = container->read(shopProfileProvider).taxId;
    // Stored before the figures are read, so that a GSTIN saved while the database works differs
    // from it and makes the profile listener reload.
    self->computedGstin_ = taxId;
    const QString state = container->read(gstShopStateProvider);
    data = co_await GstReturns::compute(container->read(appDatabaseProvider)->reports(), std::move(period), taxId, state);
  } catch (...) {
    failure = errorText(std::current_exception());
  }
  // Only the latest computation is shown: an earlier one that ends later is dropped.
  if (!self || generation != self->generation_) co_return;
  self->endedGeneration_ = generation;
  if (data) {
    self->showFigures(std::move(*data));
  } else {
    self->showFailure(failure);
  }
}

// shown_ is set first, as the cards are built from it, and resultsShown goes out last, when the
// new content is in place and the note is filled.
void GstFilingScreen::showFigures(GstReturnData data) {
  shown_ = std::move(data);
  results_ = Results::shown;
  progress_->hide();
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);
  for (const QString& warning : shown_->warnings) {
    column->addWidget(gstWarningCard(warning, [this] { push_(shopProfileLocation()); }, content));
  }
  column->addWidget(gstr3bCard(*shown_, container_.read(currencyFormatterProvider), content));
  QPushButton* exportButton = nullptr;
  // gstinNote_ moves to the new card's label before replaceResults drops the old card, so a
  // profile change cannot write to a deleted label.
  column->addWidget(gstr1Card(*shown_, &gstinNote_, &exportButton, content));
  connect(exportButton, &QPushButton::clicked, this, &GstFilingScreen::exportWorkbook);
  replaceResults(content);
  updateGstinNote();
  emit resultsShown();
}

// Clearing shown_ makes exportWorkbook do nothing, so figures of an earlier period cannot be saved
// after a failure. gstinNote_ is cleared because its label goes with the old content.
void GstFilingScreen::showFailure(const QString& error) {
  shown_.reset();
  results_ = Results::failed;
  progress_->hide();
  gstinNote_ = nullptr;
  QLabel* text = gstFilingText(QStringLiteral("Could not compute: ") + error, TextStyle::bodyMedium, nullptr);
  text->setObjectName(QStringLiteral("gstFilingError"));
  text->setStyleSheet(QStringLiteral("color: #E53E3E;"));
  replaceResults(text);
  emit resultsShown();
}

void GstFilingScreen::replaceResults(QWidget* content) {
  // Deletion waits for the event loop, so a widget still handling its own event is not destroyed
  // in the middle of it.
  if (content_) content_->deleteLater();
  content_ = content;
  resultsColumn_->addWidget(content_);
}

// Returns early before the first figures and after a failure, when there is no note. The profile
// is read as it is now, so the note can be ahead of the figures until a reload ends.
void GstFilingScreen::updateGstinNote() {
  if (!gstinNote_) return;
  const QString taxId = container_.read(shopProfileProvider).taxId;
  gstinNote_->setText(
      QStringLiteral("Check the file with your accountant or the GST offline tool before uploading. Shop GSTIN: ") +
      (taxId.isEmpty() ? QStringLiteral("not set") : taxId));
}

// Does nothing without figures or while an export runs; the flag is set before the task starts, so
// a second click cannot start another. The task gets a copy of the data, so a reload can replace
// shown_ while the file is written.
void GstFilingScreen::exportWorkbook() {
  if (!shown_ || exporting_) return;
  exporting_ = true;
  spawn(saveWorkbook(this, &container_, *shown_, suggestedFileName()));
}

Task<void> GstFilingScreen::saveWorkbook(QPointer<GstFilingScreen> self, ProviderContainer* container,
                                         GstReturnData data, QString fileName) {
  try {
    QByteArray workbook = co_await runInBackground([data = std::move(data)] { return GstReturns::buildGstr1Xlsx(data); });
    // self is read only after the workbook is built, so a screen closed meanwhile is passed as
    // null, not as a stale pointer.
    co_await container->read(exportFileSaverProvider)
        ->saveBytes(std::move(workbook), self.data(), QStringLiteral("Save GSTR-1 workbook"), fileName);
  } catch (...) {
    showAppSnackBar(QStringLiteral("Export failed: ") + errorText(std::current_exception()), kSnackBarError);
  }
  // Stands after the try block, so that a new export can start whether this one worked or failed.
  if (self) self->exporting_ = false;
}

}  // namespace morvado
