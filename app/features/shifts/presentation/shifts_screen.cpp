/*
 * Shows the shift management switch, the open shift with its running summary, and the closed
 * shifts, and starts the dialogs that open, close or look back at a shift. The two cards are not
 * patched in place: a change in a provider they listen to deletes the card's body and builds it
 * again from the current values. Writes go through the service or the settings notifier, and the
 * screen is redrawn by the listeners rather than by the code that wrote. Summaries load in
 * coroutines that may finish after a rebuild or after the screen is gone, so they check both
 * before touching widgets. The end of the file seeds sample shifts for two registered shots.
 */
#include "features/shifts/presentation/shifts_screen.h"

#include "core/l10n/currency_notifier.h"
#include "core/logging/app_log.h"
#include "core/providers/stream_provider.h"
#include "core/database/app_database.h"
#include "core/database/generated/bills_table.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/card.h"
#include "core/widgets/damped_scroll_view.h"
#include "core/widgets/dialog_button_row.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"
#include "core/widgets/modal_dialog.h"
#include "features/shifts/data/shift_service.h"
#include "features/shifts/presentation/close_shift_dialog.h"
#include "features/shifts/presentation/open_shift_dialog.h"
#include "features/shifts/presentation/shift_summary_table.h"
#include "features/staff/data/staff_access.h"
#include "features/staff/data/staff_settings.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>

namespace morvado {

namespace {

const QString kShiftCloseRed = QStringLiteral("#C62828");
constexpr auto kShiftClosedMessageTime = std::chrono::seconds(4);

inline const StreamProvider<std::vector<Shift>> recentShiftsProvider{
    "recentShiftsProvider", [](Ref& ref) { return ref.watch(shiftServiceProvider)->watchRecent(); },
    Disposal::AutoDispose};

QString shiftNumber(const Shift& shift) { return QStringLiteral("Shift #") + QString::number(shift.id); }

// "Balanced" in green, else the difference with its sign in orange or red.
QLabel* varianceChip(const Shift& shift, const CurrencyFormatter& money, QWidget* parent) {
  // Both amounts must be present, which historyRow checks before calling. The expected cash is the
  // one stored with the shift, so no summary has to be loaded for the list.
  const Money difference = Money::clampedFromRupees(*shift.closingCash) - Money::clampedFromRupees(*shift.expectedCash);
  const QColor color = shiftDifferenceColor(difference);
  auto* chip = new QLabel(difference.isZero() ? QStringLiteral("Balanced") : shiftDifferenceText(difference, money, false),
                          parent);
  chip->setObjectName(QStringLiteral("shiftVarianceChip"));
  setTextStyle(chip, TextStyle::labelMedium);
  chip->setStyleSheet(QStringLiteral("color: %1; border: 1px solid %1; border-radius: 12px; padding: 3px 10px;")
                          .arg(color.name()));
  return chip;
}

QPushButton* historyRow(const Shift& shift, const CurrencyFormatter& money, QWidget* parent) {
  auto* row = new QPushButton(parent);
  row->setObjectName(QStringLiteral("shiftHistoryRow"));
  row->setAccessibleName(shiftNumber(shift));
  row->setFlat(true);
  row->setCursor(Qt::PointingHandCursor);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(12, 8, 12, 8);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(0);
  auto* title = new QLabel(shiftNumber(shift) + QStringLiteral(" • ") + shiftTimeText(shift.openedAt), row);
  setTextStyle(title, TextStyle::bodyLarge);
  // The shift must have a closing time; showHistory leaves out those that have none.
  QString closed = QStringLiteral("Closed ") + shiftTimeText(*shift.closedAt);
  if (shift.closedBy) closed += QStringLiteral(" by ") + *shift.closedBy;
  auto* subtitle = new QLabel(closed, row);
  subtitle->setObjectName(QStringLiteral("shiftHistorySubtitle"));
  subtitle->setWordWrap(true);
  setTextStyle(subtitle, TextStyle::bodySmall);
  texts->addWidget(title);
  texts->addWidget(subtitle);
  line->addLayout(texts, 1);
  if (shift.closingCash && shift.expectedCash) line->addWidget(varianceChip(shift, money, row), 0, Qt::AlignVCenter);
  // A press on the text then lands on the button beneath it. This has to follow the adding of the
  // labels, the chip included, because findChildren sees only those already there.
  for (QLabel* label : row->findChildren<QLabel*>()) label->setAttribute(Qt::WA_TransparentForMouseEvents);
  // A push button takes its size hint from its own text and icon, not from a layout placed in it,
  // so the height is set from the layout.
  row->setMinimumHeight(line->sizeHint().height());
  return row;
}

QProgressBar* shiftProgressBar(QWidget* parent) {
  auto* bar = new QProgressBar(parent);
  // An empty range makes the bar a busy indicator with no percentage.
  bar->setRange(0, 0);
  bar->setMaximumHeight(4);
  bar->setTextVisible(false);
  return bar;
}

}  // namespace

ShiftsScreen::ShiftsScreen(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
  setObjectName(QStringLiteral("shiftsScreen"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(24, 20, 24, 20);
  column->setSpacing(16);
  auto* title = new QLabel(QStringLiteral("Shifts & cash drawer"), page);
  title->setTextFormat(Qt::PlainText);
  setTextStyle(title, TextStyle::titleLarge);
  column->addWidget(title);

  auto* settings = new Card(page);
  auto* settingsColumn = new QVBoxLayout(settings);
  settingsColumn->setContentsMargins(16, 14, 16, 14);
  switch_ = new QCheckBox(QStringLiteral("Shift management"), settings);
  setTextStyle(switch_, TextStyle::titleMedium);
  settingsColumn->addWidget(switch_);
  auto* explanation =
      new QLabel(QStringLiteral("Ask for an opening cash float and reconcile the drawer when closing."), settings);
  explanation->setWordWrap(true);
  setTextStyle(explanation, TextStyle::bodySmall);
  settingsColumn->addWidget(explanation);
  column->addWidget(settings);

  current_ = new Card(page);
  current_->setObjectName(QStringLiteral("currentShiftCard"));
  currentColumn_ = new QVBoxLayout(current_);
  currentColumn_->setContentsMargins(16, 14, 16, 14);
  column->addWidget(current_);

  auto* heading = new QLabel(QStringLiteral("History"), page);
  setTextStyle(heading, TextStyle::titleMedium);
  column->addWidget(heading);
  history_ = new Card(page);
  history_->setObjectName(QStringLiteral("shiftHistoryCard"));
  historyColumn_ = new QVBoxLayout(history_);
  historyColumn_->setContentsMargins(4, 4, 4, 4);
  column->addWidget(history_);
  column->addStretch();
  outer->addWidget(new DampedScrollView(page, 80, nullptr, this));

  // clicked is sent for a user's click but not for setChecked, so showCurrent can set the box
  // without saving the setting again.
  connect(switch_, &QCheckBox::clicked, this, [this](bool on) {
    // Permission is read at the moment of the click. Without it, redrawing puts the box back to
    // the stored setting.
    if (!container_.read(canManageProvider)) return showCurrent();
    spawn(container_.notifier(shiftManagementEnabledProvider)->set(on));
  });
  keepUntilDestroyed(this, container_.listen(shiftManagementEnabledProvider, [this](bool) { showCurrent(); }));
  keepUntilDestroyed(this, container_.listen(canManageProvider, [this](bool) { showCurrent(); }));
  keepUntilDestroyed(this, container_.listen(openShiftProvider,
                                             [this](const AsyncValue<std::optional<Shift>>&) { showCurrent(); }));
  // Amounts appear in both cards, so a new currency format redraws both.
  keepUntilDestroyed(this, container_.listen(currencyFormatterProvider, [this](const CurrencyFormatter&) {
    showCurrent();
    showHistory();
  }));
  recentWatch_ =
      container_.listen(recentShiftsProvider, [this](const AsyncValue<std::vector<Shift>>&) { showHistory(); });
  // First drawing from what the providers hold now. Until the streams deliver, the cards read "No
  // shift is open." and "No closed shifts yet".
  showCurrent();
  showHistory();
}

// Rebuilds the card of the current shift and brings the switch in line with the setting and the
// user's rights. With a shift open it ends by starting a summary load, so a redraw also refreshes
// the figures.
void ShiftsScreen::showCurrent() {
  const bool canManage = container_.read(canManageProvider);
  switch_->setChecked(container_.read(shiftManagementEnabledProvider));
  switch_->setEnabled(canManage);

  delete currentBody_;
  // The slot was a layout inside the deleted body, so the pointer must not outlive it.
  summarySlot_ = nullptr;
  // Makes loads still under way stale. If turn 3 is loading when a redraw starts turn 4, the
  // result of turn 3 is dropped in loadSummary.
  ++summaryTurn_;
  currentBody_ = new QWidget(current_);
  currentColumn_->addWidget(currentBody_);
  auto* body = new QVBoxLayout(currentBody_);
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(10);
  const std::optional<Shift> open = container_.read(openShiftProvider).valueOr(std::nullopt);
  if (!open) {
    auto* row = new QHBoxLayout;
    auto* none = new QLabel(QStringLiteral("No shift is open."), currentBody_);
    row->addWidget(none, 1);
    auto* openButton = new QPushButton(QStringLiteral("Open shift"), currentBody_);
    openButton->setObjectName(QStringLiteral("openShiftButton"));
    setButtonKind(openButton, ButtonKind::filled);
    row->addWidget(openButton);
    body->addLayout(row);
    connect(openButton, &QPushButton::clicked, this, [this] {
      // The host and container are parameters, not captures: a coroutine keeps its parameters in
      // its own frame, while captures would die with this temporary lambda. The returned id is not
      // used, since openShiftProvider brings the new shift to the card.
      spawn([](QPointer<QWidget> host, ProviderContainer* container) -> Task<void> {
        co_await showOpenShiftDialog(host, container);
      }(QPointer<QWidget>(this), &container_));
    });
    return;
  }
  QString headline = shiftNumber(*open) + QStringLiteral(" open since ") + shiftTimeText(open->openedAt);
  if (open->openedBy) headline += QStringLiteral(" (") + *open->openedBy + QStringLiteral(")");
  auto* title = new QLabel(headline, currentBody_);
  title->setObjectName(QStringLiteral("openShiftHeadline"));
  title->setWordWrap(true);
  setTextStyle(title, TextStyle::titleMedium);
  body->addWidget(title);
  summarySlot_ = new QVBoxLayout;
  // Holds the place of the summary table until loadSummary swaps it in.
  summarySlot_->addWidget(shiftProgressBar(currentBody_));
  body->addLayout(summarySlot_);
  auto* close = new QPushButton(canManage ? QStringLiteral("Close shift") : QStringLiteral("Only admins can close"),
                                currentBody_);
  close->setObjectName(QStringLiteral("closeShiftButton"));
  setButtonKind(close, ButtonKind::filled);
  close->setEnabled(canManage);
  if (canManage) {
    close->setStyleSheet(QStringLiteral("background: %1; color: white;").arg(kShiftCloseRed));
  }
  body->addWidget(close, 0, Qt::AlignLeft);
  // The shift is captured by value, so the press closes the one this card shows. The right to
  // close is checked again at the press.
  connect(close, &QPushButton::clicked, this, [this, shift = *open] {
    if (container_.read(canManageProvider)) spawn(closeOpenShift(QPointer(this), &container_, shift));
  });
  // Not waited for: the card is usable at once, and the turn number ties the result to this body.
  spawn(loadSummary(QPointer(this), &container_, *open, summaryTurn_));
}

// Works out the summary and puts it in place of the progress bar, provided the card that asked for
// it is still the one on screen.
Task<void> ShiftsScreen::loadSummary(QPointer<ShiftsScreen> self, ProviderContainer* container, Shift shift, int turn) {
  std::optional<ShiftSummary> summary;
  try {
    summary = co_await container->read(shiftServiceProvider)->summary(shift);
  } catch (...) {
    AppLog::w(QStringLiteral("[Shifts] Summary failed"), std::current_exception());  // the card keeps waiting
  }
  // The order matters: the screen must be known to exist before its turn and slot are read. A
  // failed summary also stops here.
  if (!summary || !self || self->summaryTurn_ != turn || !self->summarySlot_) co_return;
  // takeAt only detaches an item, and deleting the item does not delete its widget, so both are
  // deleted.
  while (QLayoutItem* item = self->summarySlot_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  self->summarySlot_->addWidget(
      new ShiftSummaryTable(*summary, container->read(currencyFormatterProvider), self->currentBody_));
}

Task<void> ShiftsScreen::closeOpenShift(QPointer<ShiftsScreen> self, ProviderContainer* container, Shift shift) {
  // If the screen is already gone the host is null, and the dialog function returns none without
  // showing anything.
  const std::optional<Shift> closed = co_await showCloseShiftDialog(self.data(), container, std::move(shift));
  // No message after a cancel, nor when the user has left the screen meanwhile. The cards need no
  // call here because they follow their providers.
  if (closed && self && self->isVisible()) {
    showAppSnackBar(QStringLiteral("Shift closed"), kSnackBarGreen, kShiftClosedMessageTime);
  }
}

// Rebuilds the list from the recent shifts in the order the service gives them, newest first.
void ShiftsScreen::showHistory() {
  delete historyBody_;
  historyBody_ = new QWidget(history_);
  historyColumn_->addWidget(historyBody_);
  auto* rows = new QVBoxLayout(historyBody_);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  const std::vector<Shift> recent = container_.read(recentShiftsProvider).valueOr({});
  const CurrencyFormatter& money = container_.read(currencyFormatterProvider);
  bool any = false;
  for (const Shift& shift : recent) {
    // The service returns open and closed shifts together, so 30 recent ones with one still open
    // give 29 rows.
    if (!shift.closedAt) continue;
    // A divider goes before a row unless it is the first, so three closed shifts get two dividers.
    if (any) rows->addWidget(new Divider(historyBody_));
    any = true;
    QPushButton* row = historyRow(shift, money, historyBody_);
    rows->addWidget(row);
    // The shift is copied into the handler, as the list it comes from ends with this method.
    connect(row, &QPushButton::clicked, this, [this, shift] { spawn(showClosedShift(QPointer(this), &container_, shift)); });
  }
  if (!any) {
    auto* none = new QLabel(QStringLiteral("No closed shifts yet"), historyBody_);
    none->setContentsMargins(12, 10, 12, 10);
    rows->addWidget(none);
  }
}

// Shows the summary of a past shift in a dialog of its own. The summary is loaded first, so a
// failure is logged and no dialog appears.
Task<void> ShiftsScreen::showClosedShift(QPointer<ShiftsScreen> self, ProviderContainer* container, Shift shift) {
  std::optional<ShiftSummary> summary;
  try {
    summary = co_await container->read(shiftServiceProvider)->summary(shift);
  } catch (...) {
    AppLog::w(QStringLiteral("[Shifts] Summary failed"), std::current_exception());
  }
  // The load takes time, and a dialog should not pop up over another screen if the user has moved
  // on.
  if (!summary || !self || !self->isVisible()) co_return;
  QPointer<QDialog> dialog = new QDialog(self);
  dialog->setObjectName(QStringLiteral("shiftSummaryDialog"));
  dialog->setWindowTitle(shiftNumber(shift));
  auto* column = new QVBoxLayout(dialog);
  auto* title = new QLabel(dialog->windowTitle(), dialog);
  setTextStyle(title, TextStyle::titleLarge);
  column->addWidget(title);
  auto* table = new ShiftSummaryTable(*summary, container->read(currencyFormatterProvider), dialog);
  table->setMinimumWidth(320);
  column->addWidget(table);
  addDialogButtonRow(dialog, column);
  co_await awaitDialog(dialog);
  // The dialog is a child of the screen and may have been destroyed with it during the wait.
  if (dialog) dialog->deleteLater();
}

namespace {

// A shift closed 20.50 short, one balanced, and an open one with cash, card and UPI sales.
Task<void> seedShiftsShot(ProviderContainer* container) {
  const std::shared_ptr<ShiftService> shifts = container->read(shiftServiceProvider);
  const std::shared_ptr<AppDatabase> database = container->read(appDatabaseProvider);
  co_await shifts->open(QStringLiteral("Asha"), 1000);
  // Each close must come before the next open, because open() returns the shift already open
  // instead of making another. With no sales the expected cash is the 1000 float, so 979.5 is
  // 20.50 short.
  co_await shifts->close(*co_await shifts->openShift(), 979.5, std::nullopt, QStringLiteral("Asha"));
  co_await shifts->open(std::nullopt, 1500);
  co_await shifts->close(*co_await shifts->openShift(), 1500, QStringLiteral("All good"), std::nullopt);
  const std::int64_t open = co_await shifts->open(QStringLiteral("Ravi"), 2000);
  // Of these, just the 450 in cash counts towards the drawer, so 2000 + 450 = 2450 is expected.
  const std::pair<double, const char*> sales[] = {{450, "Cash"}, {1299.5, "Card"}, {220, "UPI"}};
  for (const auto& [total, mode] : sales) {
    co_await database->insert(database->bills(),
                              BillsCompanion::insert(total, QString::fromLatin1(mode), {.shiftId = std::optional(open)}));
  }
}

// The screen opened over the seeded shifts, as a person opens it after a day of sales.
Task<void> showShiftsShot(QPointer<QWidget> holder, ProviderContainer* container) {
  co_await seedShiftsShot(container);
  // The holder may be gone once seeding ends. Its layout must already be set, which the
  // registration below does.
  if (holder) holder->layout()->addWidget(new ShiftsScreen(*container, holder));
}

// The open shift's closing, counted 20.50 short.
Task<void> showCloseShiftShot(QPointer<QWidget> holder, ProviderContainer* container) {
  co_await seedShiftsShot(container);
  const std::shared_ptr<ShiftService> shifts = container->read(shiftServiceProvider);
  const ShiftSummary summary = co_await shifts->summary(*co_await shifts->openShift());
  if (!holder) co_return;
  auto* dialog = new CloseShiftDialog(*container, summary, holder);
  // A dialog is a window of its own even with a parent; this flag makes it an ordinary child that
  // the layout can hold.
  dialog->setWindowFlags(Qt::Widget);
  // Set after construction, so the change signal redraws the difference: 2429.50 - 2450 = -20.50.
  dialog->countedField()->setText(QStringLiteral("2429.50"));
  holder->layout()->addWidget(dialog);
}

const ShotRegistration kCloseShiftShot{"close-shift", [](ProviderContainer& c, const ShotOptions&) {
                                         auto* holder = new QWidget;
                                         // The layout belongs to the holder from here on, and
                                         // showCloseShiftShot later adds the dialog to it.
                                         new QVBoxLayout(holder);
                                         // The holder is returned empty, with a task that fills
                                         // it. The task keeps a QPointer because the holder may be
                                         // destroyed before seeding finishes.
                                         return ShotSubject{holder, [holder = QPointer<QWidget>(holder), container = &c] {
                                                              return showCloseShiftShot(holder, container);
                                                            }};
                                       }};

const ShotRegistration kShiftsShot{"shifts", [](ProviderContainer& c, const ShotOptions&) {
                                     auto* holder = new QWidget;
                                     new QVBoxLayout(holder);
                                     // No margins here, since the screen brings its own and should
                                     // fill the holder to the edges.
                                     holder->layout()->setContentsMargins(0, 0, 0, 0);
                                     return ShotSubject{holder, [holder = QPointer<QWidget>(holder), container = &c] {
                                                          return showShiftsShot(holder, container);
                                                        }};
                                   }};

}  // namespace

}  // namespace morvado
