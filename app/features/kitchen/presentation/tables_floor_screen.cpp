/*
 * Builds the floor page once in the constructor and redraws it through refresh(), which reads the
 * providers anew, recounts the filter chips and replaces the table cards. Provider changes, a
 * timer and the chips all lead to refresh(), so no card is updated in place. Taps on a card arrive
 * queued with the table's id, are looked up again and end either in opening the table on the
 * register or in its sheet dialog. Work that waits on the table service runs in static coroutines
 * that hold the screen weakly, because it may be destroyed before they resume.
 */
#include "features/kitchen/presentation/tables_floor_screen.h"

#include "core/l10n/currency_notifier.h"
#include "core/logging/app_log.h"
#include "core/utils/clock.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_mode_notifier.h"
#include "core/widgets/theme_roles.h"
#include "features/billing/presentation/billing_routes.h"
#include "features/kitchen/data/billing_table_switch.h"
#include "features/kitchen/data/selected_billing_table_notifier.h"
#include "features/kitchen/data/table_overviews_provider.h"
#include "features/kitchen/data/table_service.h"
#include "core/widgets/card_grid.h"
#include "features/kitchen/presentation/filter_chip.h"
#include "features/kitchen/presentation/kitchen_routes.h"
#include "features/kitchen/presentation/restaurant_shot_fixture.h"
#include "features/kitchen/presentation/table_action_messages.h"
#include "features/kitchen/presentation/table_card.h"
#include "features/kitchen/presentation/table_order_actions.h"
#include "features/kitchen/presentation/table_sheet.h"
#include "core/widgets/wrap_row.h"
#include "features/settings/data/kot_settings.h"
#include "features/settings/data/table_management_settings.h"
#include "features/staff/data/staff_access.h"

#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>

namespace morvado {

namespace {

constexpr auto kFloorRepaint = std::chrono::seconds(60);
// The largest share of the window's height the sheet dialog opens with: a window 1000 high gives
// it at most 850.
constexpr double kSheetHeightShare = 0.85;

// The navigation callbacks do nothing here, so the page stays put while it is captured. The second
// function runs later, hence the QPointer to the screen; the container is held by reference and
// must outlive the subject.
const ShotRegistration kFloorShot{"floor", [](ProviderContainer& container, const ShotOptions&) {
                                    auto* screen = new TablesFloorScreen(
                                        container, {.go = [](const QString&) {}, .push = [](const QString&) {}});
                                    return ShotSubject{screen, [screen = QPointer<QWidget>(screen), &container] {
                                                         return settleRestaurantTables(container, screen);
                                                       }};
                                  }};

// The icon is drawn in the text colour the parent has at the time of the call.
QToolButton* floorBarButton(const QString& icon, const QString& tooltip, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setAutoRaise(true);
  button->setToolTip(tooltip);
  button->setIcon(materialIcon(icon, 22, IconStyle::outlined, parent->palette().color(QPalette::WindowText)));
  button->setIconSize(QSize(22, 22));
  return button;
}

// Page 0 of body_, shown while table management is off. The stretches above and below keep the
// text in the middle.
QWidget* tablesOffView(QWidget* parent) {
  auto* view = new QWidget(parent);
  view->setObjectName(QStringLiteral("tablesOff"));
  auto* column = new QVBoxLayout(view);
  column->addStretch();
  auto* icon = new MaterialIcon(QStringLiteral("table_restaurant"), 64, IconStyle::outlined, view);
  column->addWidget(icon, 0, Qt::AlignHCenter);
  auto* heading = new QLabel(QStringLiteral("Table management is turned off"), view);
  heading->setWordWrap(true);
  heading->setAlignment(Qt::AlignCenter);
  setTextStyle(heading, TextStyle::titleLarge);
  column->addWidget(heading);
  auto* line = new QLabel(QStringLiteral("Turn it on in Settings to run tables, KOTs and table bills."), view);
  line->setWordWrap(true);
  line->setAlignment(Qt::AlignCenter);
  column->addWidget(line);
  column->addStretch();
  return view;
}

}  // namespace

// The widgets are built before the first listen, because refresh() touches nearly all of them. The
// closing refresh() fills in what is left blank here: chip texts, cards, and which buttons and
// which page show.
TablesFloorScreen::TablesFloorScreen(ProviderContainer& container, FloorNavigation navigation, QWidget* parent)
    : QWidget(parent), container_(container), navigation_(std::move(navigation)) {
  setObjectName(QStringLiteral("tablesFloorScreen"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* bar = new QWidget(this);
  auto* barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(16, 10, 8, 10);
  auto* title = new QLabel(QStringLiteral("Tables"), bar);
  title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 700;"));
  kitchen_ = floorBarButton(QStringLiteral("soup_kitchen"), QStringLiteral("Kitchen display"), bar);
  counterBill_ = new QPushButton(QStringLiteral("Counter bill"), bar);
  counterBill_->setObjectName(QStringLiteral("counterBillButton"));
  counterBill_->setAutoDefault(false);
  counterBill_->setIcon(materialIcon(QStringLiteral("point_of_sale"), 18, IconStyle::outlined,
                                     palette().color(QPalette::ButtonText)));
  setButtonKind(counterBill_, ButtonKind::text);
  counterBill_->setStyleSheet(QStringLiteral("padding: 6px 10px;"));
  manage_ = floorBarButton(QStringLiteral("edit"), QStringLiteral("Add / rename tables"), bar);
  barRow->addWidget(title, 1);
  barRow->addWidget(kitchen_);
  barRow->addWidget(counterBill_);
  barRow->addWidget(manage_);
  column->addWidget(bar);
  // Which table the register bills, whole at any width: it wraps rather than cuts.
  onRegister_ = new QLabel(this);
  onRegister_->setObjectName(QStringLiteral("floorOnRegister"));
  onRegister_->setWordWrap(true);
  onRegister_->setContentsMargins(16, 0, 16, 8);
  setTextStyle(onRegister_, TextStyle::bodyMedium);
  column->addWidget(onRegister_);
  // Both navigation callbacks are called without a check, so the caller must supply them; an empty
  // std::function would throw.
  connect(kitchen_, &QToolButton::clicked, this, [this] { navigation_.push(kitchenLocation()); });
  connect(manage_, &QToolButton::clicked, this, [this] { navigation_.push(tableManagementLocation()); });
  connect(counterBill_, &QPushButton::clicked, this, [this] { spawn(goToCounter(this, &container_)); });

  body_ = new QStackedWidget(this);
  // The order of the two addWidget calls on body_ matters: refresh() selects by number, 0 for this
  // view and 1 for the floor.
  body_->addWidget(tablesOffView(body_));
  auto* floor = new QWidget(body_);
  auto* floorColumn = new QVBoxLayout(floor);
  floorColumn->setContentsMargins(0, 0, 0, 0);
  auto* chipRow = new WrapRow(8, floor);
  const bool dark = container_.read(themeModeProvider);
  // The empty optional stands for "All"; the same value in filter_ means no filter.
  std::vector<std::optional<TableStage>> filters{std::nullopt, TableStage::vacant, TableStage::occupied,
                                                 TableStage::billed};
  for (const std::optional<TableStage>& stage : filters) {
    auto* chip = new FilterChip(stage ? std::optional(QColor::fromRgba(stageColor(*stage, dark))) : std::nullopt);
    chip->setObjectName(QStringLiteral("floorFilterChip"));
    chipRow->addWidget(chip);
    chips_.emplace_back(stage, chip);
    connect(chip, &QPushButton::clicked, this, [this, stage] {
      // A tap on the active stage chip goes back to "All". With filter_ at occupied, tapping
      // occupied sets none, tapping vacant sets vacant; tapping "All" passes its empty stage on
      // and so also sets none.
      setFilter(stage && filter_ == stage ? std::nullopt : stage);
    });
  }
  auto* chipMargins = new QVBoxLayout;
  chipMargins->setContentsMargins(16, 0, 16, 0);
  chipMargins->addWidget(chipRow);
  floorColumn->addLayout(chipMargins);
  scroll_ = new QScrollArea(floor);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  grid_ = new CardGrid({.maxTileWidth = 220, .aspect = 1.05, .spacing = 12, .margin = 16}, scroll_);
  scroll_->setWidget(grid_);
  floorColumn->addWidget(scroll_, 1);
  empty_ = new QLabel(floor);
  empty_->setObjectName(QStringLiteral("floorEmpty"));
  empty_->setAlignment(Qt::AlignCenter);
  empty_->setWordWrap(true);
  setTextStyle(empty_, TextStyle::bodyMedium);
  // empty_ and scroll_ have the same stretch and refresh() shows just one of them, so whichever is
  // visible fills the page.
  floorColumn->addWidget(empty_, 1);
  body_->addWidget(floor);
  column->addWidget(body_, 1);

  // The value passed in is ignored, since refresh() reads every provider itself; that lets one
  // callback serve them all. It holds a bare this, so each subscription has to end with the
  // screen.
  auto refreshed = [this](const auto&) { refresh(); };
  keepUntilDestroyed(this, container_.listen(tableOverviewsProvider, refreshed));
  keepUntilDestroyed(this, container_.listen(tableManagementVisibleProvider, refreshed));
  keepUntilDestroyed(this, container_.listen(kotEnabledProvider, refreshed));
  keepUntilDestroyed(this, container_.listen(canManageProvider, refreshed));
  keepUntilDestroyed(this, container_.listen(themeModeProvider, refreshed));
  keepUntilDestroyed(this, container_.listen(currencyFormatterProvider, refreshed));
  keepUntilDestroyed(this, container_.listen(selectedBillingTableIdProvider, refreshed));
  // Only the time texts move on; the data comes through the watches.
  repaint_ = container_.read(clockProvider)->periodic(kFloorRepaint, [this] { refresh(); });
  // The cards include what the register has rung up for its table.
  spawn([](ProviderContainer* c) -> Task<void> {
    // A failed save is only logged and the floor keeps working. The coroutine never touches the
    // screen, so it needs no guard for it.
    try {
      co_await c->read(tableServiceProvider)->flushRegister();
    } catch (...) {
      AppLog::w(QStringLiteral("The register's table could not be saved for the floor"), std::current_exception());
    }
  }(&container_));
  refresh();
}

TablesFloorScreen::~TablesFloorScreen() = default;

TableSheet* TablesFloorScreen::openSheet() const { return sheet_.data(); }

// Two empty optionals compare equal, so asking with none finds the "All" chip. A stage without a
// chip gives null.
FilterChip* TablesFloorScreen::filterChip(std::optional<TableStage> stage) const {
  for (const auto& [filter, chip] : chips_) {
    if (filter == stage) return chip;
  }
  return nullptr;
}

// The cast holds because refresh() is the only place that fills the grid, and it puts in nothing
// but TableCards. Don't keep these pointers across a refresh(), which replaces the cards.
std::vector<TableCard*> TablesFloorScreen::cards() const {
  std::vector<TableCard*> shown;
  for (QWidget* card : grid_->cards()) shown.push_back(static_cast<TableCard*>(card));
  return shown;
}

// Searches only the cards on show, so a table hidden by the filter gives null even though it
// exists.
TableCard* TablesFloorScreen::cardOf(const QString& tableId) const {
  for (TableCard* card : cards()) {
    if (card->overview().table.id == tableId) return card;
  }
  return nullptr;
}

// The label keeps its last text when refresh() hides it, so visibility decides. isVisibleTo also
// gives the right answer while the screen itself is not shown yet.
QString TablesFloorScreen::onRegisterText() const {
  return onRegister_->isVisibleTo(this) ? onRegister_->text() : QString();
}

// refresh() sets this text even while cards are on show, so the label's visibility has to be
// checked here as well.
QString TablesFloorScreen::emptyText() const { return empty_->isVisibleTo(this) ? empty_->text() : QString(); }

void TablesFloorScreen::refresh() {
  const bool managed = container_.read(tableManagementVisibleProvider);
  kitchen_->setVisible(container_.read(kotEnabledProvider));
  manage_->setVisible(container_.read(canManageProvider));
  body_->setCurrentIndex(managed ? 1 : 0);
  // With tables off the cards stay as they were behind the other page; turning the setting on
  // calls refresh() again and rebuilds them.
  if (!managed) return;

  const std::vector<TableOverview>& overviews = container_.read(tableOverviewsProvider);
  const std::optional<QString> billed = registerTableId(container_);
  // The register's table may be absent from the overviews; then there is no name to show and the
  // label is hidden.
  const std::optional<TableOverview> current = billed ? overviewOf(overviews, *billed) : std::nullopt;
  onRegister_->setVisible(current.has_value());
  if (current) onRegister_->setText(QStringLiteral("On the register: ") + current->displayName());
  for (const auto& [stage, chip] : chips_) {
    if (!stage) {
      // Counts run over all overviews, not the filtered ones. With six tables, two of them
      // occupied, the chips show 6 and 2 whichever filter is active.
      chip->setText(QStringLiteral("All (%1)").arg(overviews.size()));
    } else {
      const auto count = std::count_if(overviews.begin(), overviews.end(),
                                       [&](const TableOverview& overview) { return overview.stage() == *stage; });
      chip->setText(QStringLiteral("%1 (%2)").arg(tableStageLabel(*stage)).arg(count));
    }
    // filter_ alone decides which chip is checked, whatever the click did to the button. The
    // chips' stages differ, so exactly one matches.
    chip->setChecked(stage == filter_);
  }

  // One look for the whole pass, so all cards measure their times against the same moment.
  const TableCardLook look{.dark = container_.read(themeModeProvider),
                           .kotEnabled = container_.read(kotEnabledProvider),
                           .money = container_.read(currencyFormatterProvider),
                           .now = container_.read(clockProvider)->now()};
  std::vector<QWidget*> cards;
  for (const TableOverview& overview : overviews) {
    if (filter_ && overview.stage() != *filter_) continue;
    auto* card = new TableCard(overview, look, container_.read(clockProvider));
    // A copy of the id, because the queued call may run after the overviews have been replaced.
    const QString id = overview.table.id;
    // Queued: what a tap starts may rebuild the cards, the tapped one among them, while its event still runs.
    connect(card, &TableCard::tapped, this, [this, id] { tap(id); }, Qt::QueuedConnection);
    connect(card, &TableCard::longPressed, this, [this, id] { showDetails(id); }, Qt::QueuedConnection);
    cards.push_back(card);
  }
  // Taken before the vector is moved into the grid; afterwards its contents can't be relied on.
  const bool none = cards.empty();
  grid_->setCards(std::move(cards));
  scroll_->setVisible(!none);
  empty_->setVisible(none);
  empty_->setText(overviews.empty() ? QStringLiteral("No tables yet.") : QStringLiteral("No tables in this stage."));
}

void TablesFloorScreen::setFilter(std::optional<TableStage> stage) {
  filter_ = stage;
  refresh();
}

// The tap was queued, so the table is looked up again instead of trusting what the card showed. A
// table gone meanwhile is ignored. A vacant table with a host is merged, so it gets the sheet and
// not the register.
void TablesFloorScreen::tap(const QString& tableId) {
  const std::optional<TableOverview> overview = overviewOf(container_.read(tableOverviewsProvider), tableId);
  if (!overview) return;
  if (overview->stage() == TableStage::vacant && !overview->host) {
    open(*overview);
  } else {
    showDetails(tableId);
  }
}

void TablesFloorScreen::open(const TableOverview& overview) { spawn(openTable(this, &container_, overview.table.id)); }

// At most one sheet is open at a time. The sheet sits inside a scroll area inside the dialog,
// which owns them all; sheet_ only observes it.
void TablesFloorScreen::showDetails(const QString& tableId) {
  // window() is the dialog around the sheet, so this closes the whole dialog. It must happen
  // before sheet_ is pointed at the new sheet.
  if (sheet_) sheet_->window()->close();
  auto* dialog = new QDialog(this);
  dialog->setObjectName(QStringLiteral("tableSheetDialog"));
  // Closing destroys the dialog and the sheet with it, which sets sheet_ to null by itself.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  auto* column = new QVBoxLayout(dialog);
  column->setContentsMargins(0, 8, 0, 0);
  auto* handle = new QFrame(dialog);
  handle->setFixedSize(40, 4);
  handle->setStyleSheet(QStringLiteral("background: palette(mid); border-radius: 2px;"));
  column->addWidget(handle, 0, Qt::AlignHCenter);
  auto* scroll = new QScrollArea(dialog);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // The actions run after the sheet asked to be closed, when the screen may be gone too, so they
  // check this pointer first.
  QPointer<TablesFloorScreen> self(this);
  auto* sheet = new TableSheet(container_, tableId,
                               {.open = [self](const TableOverview& overview) {
                                  if (self) self->open(overview);
                                },
                                .settle = [self](const TableOverview& overview) {
                                  if (self) spawn(settleTable(self.data(), self->container_, overview));
                                }},
                               scroll);
  scroll->setWidget(sheet);
  column->addWidget(scroll, 1);
  connect(sheet, &TableSheet::closeRequested, dialog, &QDialog::accept);
  sheet_ = sheet;
  // In a window 1000 wide and 1000 high the limit is 850: a sheet that wants 500 opens at 540, one
  // that wants 900 opens at 850 and scrolls. The width is 720, or the window's if that is less.
  // The later maximum never falls below 200, so a very low window still leaves a usable dialog.
  const int maxHeight = static_cast<int>(window()->height() * kSheetHeightShare);
  dialog->resize(std::min(window()->width(), 720), std::min(maxHeight, sheet->sizeHint().height() + 40));
  dialog->setMaximumHeight(std::max(maxHeight, 200));
  // open() returns at once and blocks only this window, so no nested event loop runs here.
  dialog->open();
}

// Static, with the screen as a QPointer and the id by value, so nothing in the frame depends on
// the screen outliving the wait. The container is a plain pointer and must outlive it. A failure
// shows a message and leaves the user on the floor.
Task<void> TablesFloorScreen::openTable(QPointer<TablesFloorScreen> screen, ProviderContainer* container,
                                        QString tableId) {
  try {
    co_await container->read(tableServiceProvider)->openOnRegister(tableId);
  } catch (...) {
    showTableActionMessage(tableActionErrorText(std::current_exception()), kTableActionOrange);
    co_return;
  }
  // Reached only after the table was opened; if the screen went meanwhile, no navigation happens.
  if (screen) screen->navigation_.go(billingLocation());
}

Task<void> TablesFloorScreen::goToCounter(QPointer<TablesFloorScreen> screen, ProviderContainer* container) {
  try {
    // The register's table is saved before the switch to the counter. If saving throws, the switch
    // is skipped and the table stays on the register.
    co_await container->read(tableServiceProvider)->flushRegister();
    co_await switchToCounter(*container);
  } catch (...) {
    showTableActionMessage(tableActionErrorText(std::current_exception()), kTableActionOrange);
    co_return;
  }
  if (screen) screen->navigation_.go(billingLocation());
}

}  // namespace morvado
