/*
 * Draws the dashboard from providers and replaces the whole view whenever one of them changes.
 * rebuild() picks the error, loading or data view and swaps it in as the single body; buildPage()
 * then assembles header, figures, quick actions, chart and recent bills. Buttons do not change the
 * view themselves: they navigate, start an action or change a provider, and the change comes back
 * through the listeners set up in the constructor. The build methods for the data view read the
 * stats without a check, so they may run only when rebuild() has found a value.
 */
#include "features/dashboard/presentation/dashboard_screen.h"

#include "core/l10n/app_language_notifier.h"
#include "core/l10n/app_strings.h"
#include "core/l10n/currency_notifier.h"
#include "core/logging/app_log.h"
#include "core/utils/clock.h"
#include "core/utils/currency.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/card.h"
#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/damped_scroll_view.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/responsive_layout.h"
#include "core/widgets/theme_mode_notifier.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"
#include "domain/bill_label.h"
#include "features/billing/presentation/billing_routes.h"
#include "features/dashboard/data/dashboard_stats.h"
#include "features/dashboard/presentation/dashboard_sections.h"
#include "features/dashboard/presentation/time_since_bill.h"
#include "features/hardware/presentation/hardware_routes.h"
#include "features/inventory/presentation/inventory_routes.h"
#include "features/kitchen/presentation/kitchen_routes.h"
#include "core/widgets/wrap_row.h"
#include "features/reports/presentation/reports_routes.h"
#include "features/reports/presentation/sales_shot_fixture.h"
#include "features/settings/data/kot_settings.h"
#include "features/settings/data/table_management_settings.h"
#include "features/settings/presentation/settings_routes.h"
#include "features/shifts/presentation/shifts_routes.h"
#include "features/staff/data/staff_access.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace morvado {

namespace {

// Shared by the chart and the recent bills, so the two cards line up when they stand side by side.
constexpr int kDashboardCardHeight = 320;
constexpr int kDashboardStatGap = 10;
// Periods in days, in menu order. The wording comes from dashboardChartDaysLabel(), which has
// names of its own for 180 and 365.
constexpr int kDashboardChartPeriods[] = {7, 14, 30, 90, 180, 365};

QColor dashboardMuted(bool dark) { return dark ? QColor(0x94, 0xA3, 0xB8) : QColor(0x55, 0x5A, 0x91); }

// Without a colour the label keeps the one it inherits from the theme. The colour is written as
// #RRGGBB, so any transparency in it is lost.
QLabel* dashboardLabel(const QString& text, int pixelSize, int weight, QWidget* parent,
                       std::optional<QColor> color = std::nullopt) {
  auto* label = new QLabel(text, parent);
  QString style = QStringLiteral("font-size: %1px; font-weight: %2;").arg(pixelSize).arg(weight);
  if (color) style += QStringLiteral("color: %1;").arg(color->name());
  label->setStyleSheet(style);
  return label;
}

// The counterpart of dashboardLabel() for places where the text may be wider than its room.
ElidedLabel* dashboardElided(const QString& text, int pixelSize, int weight, QWidget* parent,
                             std::optional<QColor> color = std::nullopt) {
  auto* label = new ElidedLabel(text, parent);
  QString style = QStringLiteral("font-size: %1px; font-weight: %2;").arg(pixelSize).arg(weight);
  if (color) style += QStringLiteral("color: %1;").arg(color->name());
  label->setStyleSheet(style);
  return label;
}

// Works on its own copy, so the caller's colour stays opaque. Write the result with HexArgb, since
// the plain name() drops the alpha again.
QColor tinted(QColor color, double opacity) {
  color.setAlphaF(opacity);
  return color;
}

// One quick-action chip, ready to draw. buildQuickActions() collects these in a list first, so
// optional chips can be left out before any button is made.
struct DashboardAction {
  QString label;
  QString icon;
  QColor color;
  std::function<void()> onTap;
};

// The figures may have been computed before the sample sales were written, hence the invalidation
// after seeding. The wait also ends if the screen has been destroyed, since it could never reach
// the data state then.
Task<void> settleDashboardShot(ProviderContainer* container, QPointer<DashboardScreen> screen) {
  co_await seedSalesShot(*container);
  container->invalidate(dashboardStatsProvider);
  co_await waitUntilSalesShotShows(*container, [screen] { return !screen || screen->shown() == DashboardScreen::Shown::data; });
}

// The callbacks are given as functions that do nothing, not left empty: the screen calls go and
// push without testing them, and an empty std::function would throw.
const ShotRegistration kDashboardShot{"dashboard", [](ProviderContainer& container, const ShotOptions&) {
                                        auto* screen = new DashboardScreen(container, {.go = [](const QString&) {},
                                                                                      .push = [](const QString&) {}});
                                        return ShotSubject{screen, [screen = QPointer(screen), &container] {
                                                             return settleDashboardShot(&container, screen);
                                                           }};
                                      }};

}  // namespace

// The layout must exist before rebuild() adds a body to it. The closing rebuild() supplies the
// first view; later ones come from the listeners.
DashboardScreen::DashboardScreen(ProviderContainer& container, DashboardNavigation navigation, QWidget* parent)
    : QWidget(parent), container_(container), navigation_(std::move(navigation)) {
  setObjectName(QStringLiteral("dashboardScreen"));
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  // Generic because each provider passes a value of a different type. The value is ignored, as
  // rebuild() reads what it needs from the container.
  auto rebuilt = [this](const auto&) { rebuild(); };
  // The callback captures this, so the subscription is tied to the screen's lifetime and cannot
  // call into a destroyed one.
  keepUntilDestroyed(this, container_.listen(dashboardStatsProvider, rebuilt));
  keepUntilDestroyed(this, container_.listen(dashboardChartDaysProvider, rebuilt));
  keepUntilDestroyed(this, container_.listen(themeModeProvider, rebuilt));
  keepUntilDestroyed(this, container_.listen(appLanguageProvider, rebuilt));
  keepUntilDestroyed(this, container_.listen(currencyProvider, rebuilt));
  keepUntilDestroyed(this, container_.listen(tableManagementVisibleProvider, rebuilt));
  keepUntilDestroyed(this, container_.listen(kotEnabledProvider, rebuilt));
  rebuild();
}

// Looks the key up in the language of the moment. Widgets keep the finished text, which is why a
// change of language has to rebuild the view.
QString DashboardScreen::text(const char* key) const {
  return AppStrings::t(container_.read(appLanguageProvider), QString::fromLatin1(key));
}

void DashboardScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Rebuilds only when the width has crossed one of the two limits since the page was built, not
  // on every pixel of a resize. The loading and error views do not depend on the width. A page
  // built before the screen got its real size is corrected here as well.
  if (shown_ == Shown::data &&
      ((width() >= kWideFrom) != builtWide_ || (width() >= kRecentBillsBesideChartFrom) != builtBesideChart_)) {
    rebuild();
  }
}

// Chooses the view and swaps it in. An error is tested first, so it is shown even if older figures
// are still at hand.
void DashboardScreen::rebuild() {
  const AsyncValue<DashboardStats>& stats = container_.read(dashboardStatsProvider);
  const int days = container_.read(dashboardChartDaysProvider);
  AppLog::d(QStringLiteral("=== DASHBOARD BUILD ==="));
  AppLog::d(QStringLiteral("Dashboard async state: ") +
            (stats.hasError() ? QStringLiteral("AsyncError") : stats.hasValue() ? QStringLiteral("AsyncData")
                                                                                : QStringLiteral("AsyncLoading")));
  QWidget* next = nullptr;
  if (stats.hasError()) {
    AppLog::w(QStringLiteral("Dashboard: Rendering ERROR state"), stats.error());
    shown_ = Shown::error;
    next = buildError(stats.errorText());
  } else if (!stats.hasValue() || stats.value()->chartDays != days) {
    // A new period shows the loading view; a refresh keeps the figures until the new ones come.
    AppLog::d(QStringLiteral("Dashboard: Rendering LOADING state"));
    shown_ = Shown::loading;
    next = buildLoading();
  } else {
    shown_ = Shown::data;
    // Both flags are stored before buildPage() runs, because it reads builtBesideChart_ for its
    // layout; resizeEvent() later compares the new width with them.
    builtWide_ = width() >= kWideFrom;
    builtBesideChart_ = width() >= kRecentBillsBesideChartFrom;
    next = buildPage(builtWide_);
  }
  // Deleted later, not at once: a rebuild can be set off by a button or menu entry inside the old
  // body, which must survive until its own signal has returned.
  if (body_) body_->deleteLater();
  body_ = next;
  column_->addWidget(body_);
}

QWidget* DashboardScreen::buildLoading() {
  auto* view = new QWidget(this);
  view->setObjectName(QStringLiteral("dashboardLoading"));
  auto* column = new QVBoxLayout(view);
  // The stretch here and the one at the end keep spinner and text in the middle of the height.
  column->addStretch();
  column->addWidget(new CircularProgressIndicator(36, 4, view), 0, Qt::AlignHCenter);
  const bool dark = container_.read(themeModeProvider);
  auto* label = dashboardLabel(text("loading_dashboard"), 14, 400, view, dashboardMuted(dark));
  label->setAlignment(Qt::AlignCenter);
  column->addWidget(label);
  column->addStretch();
  return view;
}

QWidget* DashboardScreen::buildError(const QString& error) {
  auto* view = new QWidget(this);
  view->setObjectName(QStringLiteral("dashboardError"));
  auto* column = new QVBoxLayout(view);
  column->addStretch();
  auto* icon = new MaterialIcon(QStringLiteral("error"), 64, IconStyle::outlined, view);
  icon->setColor(Qt::red);
  column->addWidget(icon, 0, Qt::AlignHCenter);
  auto* message = new QLabel(QStringLiteral("Error loading dashboard: ") + error, view);
  message->setObjectName(QStringLiteral("dashboardErrorText"));
  // Error texts can be long; without wrapping one would force the window wider.
  message->setWordWrap(true);
  message->setAlignment(Qt::AlignCenter);
  column->addWidget(message);
  auto* retry = new QPushButton(QStringLiteral("Retry"), view);
  retry->setObjectName(QStringLiteral("dashboardRetry"));
  retry->setIcon(materialIcon(QStringLiteral("refresh"), 18, IconStyle::outlined, palette().color(QPalette::ButtonText)));
  // Only marks the stats as outdated. The new state arrives through the listener, which rebuilds
  // the view.
  connect(retry, &QPushButton::clicked, this, [this] { container_.invalidate(dashboardStatsProvider); });
  column->addWidget(retry, 0, Qt::AlignHCenter);
  column->addStretch();
  return view;
}

// Lays out the data view. The wide argument affects just the four figures; whether the bills stand
// beside the chart follows from builtBesideChart_, which has a limit of its own.
QWidget* DashboardScreen::buildPage(bool wide) {
  AppLog::d(QStringLiteral("Dashboard: Rendering DATA state with %1 bills")
                .arg(container_.read(dashboardStatsProvider).value()->recentBills.size()));
  // Made without a parent, since it is handed to the scroll view further down.
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(ResponsiveLayout::screenPadding(this));
  column->setSpacing(0);
  column->addWidget(buildHeader(content));
  column->addSpacing(14);
  column->addWidget(buildQuickStats(wide, content));
  column->addSpacing(12);
  column->addWidget(buildQuickActions(content));
  column->addSpacing(20);
  // Both cards are built before the width is considered, because only their placement differs
  // between the two layouts.
  QWidget* chart = buildSalesChart(content);
  QWidget* recent = buildRecentBills(content);
  // Beside the chart only where a third of the page holds a bill's number, age and buttons.
  if (builtBesideChart_) {
    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    // Stretch factors 2 and 1 after a gap of 16: a row 1216 wide gives about 800 to the chart and
    // 400 to the bills.
    row->addWidget(chart, 2, Qt::AlignTop);
    row->addWidget(recent, 1, Qt::AlignTop);
    column->addLayout(row);
  } else {
    column->addWidget(chart);
    column->addSpacing(24);
    column->addWidget(recent);
  }
  column->addStretch();
  auto* page = new DampedScrollView(content, 160, nullptr, this);
  page->setObjectName(QStringLiteral("dashboardPage"));
  page->setProperty("wide", wide);
  return page;
}

QWidget* DashboardScreen::buildHeader(QWidget* parent) {
  const bool dark = container_.read(themeModeProvider);
  auto* header = new QWidget(parent);
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(0, 0, 0, 0);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(0);
  titles->addWidget(dashboardElided(text("overview"), 12, 400, header, dashboardMuted(dark)));
  titles->addWidget(dashboardElided(text("dashboard"), 22, 700, header));
  row->addLayout(titles, 1);
  // The section may yield no widget; the header then simply has no bell.
  if (QWidget* bell = container_.read(dashboardSectionsProvider).build(dashboard_section::notificationBell, container_, header)) {
    row->addWidget(bell);
  }
  auto* refresh = new QToolButton(header);
  refresh->setObjectName(QStringLiteral("dashboardRefresh"));
  refresh->setAutoRaise(true);
  refresh->setToolTip(text("refresh"));
  refresh->setIcon(materialIcon(QStringLiteral("refresh"), 20, IconStyle::outlined, palette().color(QPalette::WindowText)));
  connect(refresh, &QToolButton::clicked, this, [this] { container_.invalidate(dashboardStatsProvider); });
  row->addWidget(refresh);
  return header;
}

// Draws the four figures as tiles, in one row or two by two. The stats are held by reference,
// which is enough because the texts are made before the method returns.
QWidget* DashboardScreen::buildQuickStats(bool wide, QWidget* parent) {
  const DashboardStats& stats = *container_.read(dashboardStatsProvider).value();
  const QString symbol = container_.read(currencyProvider);
  const bool dark = container_.read(themeModeProvider);
  struct StatCard {
    const char* key;
    QString value;
    const char* icon;
    QColor color;
  };
  // The key serves twice: it finds the translated caption and is set on the tile as the statKey
  // property, so it stays the same in any language.
  const StatCard cards[] = {
      {"todays_sales", formatCurrencyAmount(symbol, stats.todaySales.rupees()), "payments", QColor(0x21, 0x96, 0xF3)},
      {"bills_today", QString::number(stats.todayBillCount), "receipt", QColor(0x9C, 0x27, 0xB0)},
      {"avg_order", formatCurrencyAmount(symbol, stats.averageBill.rupees()), "analytics", QColor(0xFF, 0x98, 0x00)},
      {"low_stock", QString::number(stats.lowStockCount), "warning", QColor(0xF4, 0x43, 0x36)},
  };
  auto* area = new QWidget(parent);
  auto* grid = new QGridLayout(area);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(kDashboardStatGap);
  int index = 0;
  for (const StatCard& card : cards) {
    auto* tile = new Card(area);
    tile->setObjectName(QStringLiteral("dashboardStat"));
    tile->setProperty("statKey", QString::fromLatin1(card.key));
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(12, 12, 12, 12);
    auto* badge = new QLabel(tile);
    badge->setFixedSize(36, 36);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(materialIcon(QString::fromLatin1(card.icon), 20, IconStyle::outlined, card.color).pixmap(20, 20));
    // HexArgb keeps the 12 percent opacity, so the badge is a pale version of its icon's colour.
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;")
                             .arg(tinted(card.color, 0.12).name(QColor::HexArgb)));
    row->addWidget(badge);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(dashboardElided(text(card.key), 11, 400, tile, dashboardMuted(dark)));
    ElidedLabel* value = dashboardElided(card.value, 17, 700, tile);
    value->setObjectName(QStringLiteral("dashboardStatValue"));
    texts->addWidget(value);
    row->addLayout(texts, 1);
    if (wide) {
      grid->addWidget(tile, 0, index);
    } else {
      // In the narrow layout indexes 0 to 3 land at row and column 0,0 then 0,1 then 1,0 then 1,1.
      grid->addWidget(tile, index / 2, index % 2);
    }
    ++index;
  }
  // Equal stretch keeps the tiles equally wide whatever their amounts. The column counts must
  // match the placement above: four in the wide row, two otherwise.
  for (int c = 0; c < (wide ? 4 : 2); ++c) grid->setColumnStretch(c, 1);
  return area;
}

// Builds the row of shortcuts. Tables and Kitchen appear only while their settings are on; the
// constructor listens to both settings, so the chips come and go with them.
QWidget* DashboardScreen::buildQuickActions(QWidget* parent) {
  const bool tables = container_.read(tableManagementVisibleProvider);
  const bool kot = container_.read(kotEnabledProvider);
  const QColor primary = AppTheme::primaryOf(this);
  // Returns a function that owns a copy of the location, because it runs on a later tap, when this
  // method's locals are gone.
  auto go = [this](QString to) { return [this, to] { navigation_.go(to); }; };
  auto push = [this](QString to) { return [this, to] { navigation_.push(to); }; };
  std::vector<DashboardAction> actions;
  // With table management on, a new bill begins at the tables, otherwise directly on the billing
  // page. The setting is read at the tap.
  actions.push_back({text("new_bill"), QStringLiteral("point_of_sale"), primary, [this] {
                       navigation_.go(container_.read(tableManagementVisibleProvider) ? tablesLocation()
                                                                                    : billingLocation());
                     }});
  if (tables) actions.push_back({QStringLiteral("Tables"), QStringLiteral("table_restaurant"), QColor(0x67, 0x3A, 0xB7), go(tablesLocation())});
  if (kot) actions.push_back({QStringLiteral("Kitchen"), QStringLiteral("soup_kitchen"), QColor(0xFF, 0x98, 0x00), push(kitchenLocation())});
  actions.push_back({text("items"), QStringLiteral("inventory_2"), QColor(0x00, 0x96, 0x88), go(QStringLiteral("/items"))});
  actions.push_back({text("reports"), QStringLiteral("bar_chart"), QColor(0x3F, 0x51, 0xB5), go(reportsLocation())});
  actions.push_back({text("returns"), QStringLiteral("assignment_return"), QColor(0xFF, 0x57, 0x22), push(QStringLiteral("/returns"))});
  actions.push_back({text("expense"), QStringLiteral("payments"), QColor(0xFF, 0x52, 0x52), push(QStringLiteral("/expenses"))});
  actions.push_back({text("shifts"), QStringLiteral("schedule"), QColor(0x4C, 0xAF, 0x50), push(shiftsLocation())});
  actions.push_back({text("stock"), QStringLiteral("warehouse"), QColor(0x79, 0x55, 0x48), push(stockLocation())});
  // Who may not manage clocks in or out with their own PIN instead.
  actions.push_back({text("attendance"), QStringLiteral("punch_clock"), QColor(0x00, 0x96, 0x88), [this] {
                       // The right to manage is read at the tap, because the constructor does not
                       // listen to it and a value taken while building could be out of date.
                       if (container_.read(canManageProvider)) {
                         navigation_.push(QStringLiteral("/attendance"));
                       } else {
                         spawn(container_.read(dashboardActionsProvider).clockInOut(this, &container_));
                       }
                     }});
  actions.push_back({text("printer"), QStringLiteral("print"), QColor(0x60, 0x7D, 0x8B), push(printerSettingsLocation())});
  actions.push_back({text("settings"), QStringLiteral("settings"), QColor(0x9E, 0x9E, 0x9E), go(settingsLocation())});

  auto* area = new QWidget(parent);
  auto* column = new QVBoxLayout(area);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  column->addWidget(dashboardElided(text("quick_actions"), 13, 600, area));
  // Chips that do not fit the width continue on a further line, so their number may vary with the
  // settings.
  auto* wrap = new WrapRow(8, area);
  for (const DashboardAction& action : actions) {
    auto* chip = new QPushButton(action.label, wrap);
    chip->setObjectName(QStringLiteral("dashboardAction"));
    chip->setAutoDefault(false);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setIcon(materialIcon(action.icon, 18, IconStyle::outlined, action.color));
    setButtonKind(chip, ButtonKind::outlined);
    chip->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: 600; padding: 6px 12px; border-radius: 16px; "
                                       "border-width: 1px;"));
    // The connection keeps its own copy of the function; the list of actions ends with this
    // method.
    connect(chip, &QPushButton::clicked, this, action.onTap);
    wrap->addWidget(chip);
  }
  column->addWidget(wrap);
  return area;
}

// Builds the card with the period menu and, below it, either the chart or a note. The chosen
// period and that of the stats agree here, because rebuild() shows the loading view while they
// differ.
QWidget* DashboardScreen::buildSalesChart(QWidget* parent) {
  const DashboardStats& stats = *container_.read(dashboardStatsProvider).value();
  const bool dark = container_.read(themeModeProvider);
  const int days = container_.read(dashboardChartDaysProvider);
  auto* card = new Card(parent);
  card->setObjectName(QStringLiteral("dashboardSalesChart"));
  card->setFixedHeight(kDashboardCardHeight);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(16, 12, 16, 12);
  auto* top = new QHBoxLayout;
  top->addWidget(dashboardElided(QStringLiteral("Daily Sales Trend"), 15, 600, card), 1);
  auto* period = new QToolButton(card);
  period->setObjectName(QStringLiteral("dashboardChartPeriod"));
  period->setToolTip(QStringLiteral("Change chart period"));
  period->setText(dashboardChartDaysLabel(days) + QStringLiteral(" ▾"));
  period->setAutoRaise(true);
  period->setPopupMode(QToolButton::InstantPopup);
  // Hides Qt's own menu arrow, since the button's text already ends in one.
  period->setStyleSheet(QStringLiteral("QToolButton { font-size: 11px; color: %1; } "
                                      "QToolButton::menu-indicator { image: none; width: 0px; }")
                            .arg(dashboardMuted(dark).name()));
  // setMenu() does not take ownership, so the button is made the menu's parent and the menu goes
  // with it on the next rebuild.
  auto* menu = new QMenu(period);
  menu->setObjectName(QStringLiteral("dashboardChartPeriodMenu"));
  for (int choice : kDashboardChartPeriods) {
    QAction* action = menu->addAction(dashboardChartDaysLabel(choice));
    action->setCheckable(true);
    // No tick has to be moved later: a new choice rebuilds the card, menu included. A period
    // outside the list would leave all entries unticked.
    action->setChecked(choice == days);
    // Setting the provider does two things: the stats are computed again for the new period, and
    // the listener rebuilds the screen, which shows the loading view until they arrive.
    connect(action, &QAction::triggered, this,
            [this, choice] { container_.notifier(dashboardChartDaysProvider)->set(choice); });
  }
  period->setMenu(menu);
  top->addWidget(period);
  column->addLayout(top);
  // The series can hold days without revenue, so its length says nothing. One day above zero
  // brings the chart; an empty series or one of zeros brings the note.
  const bool anySales = std::any_of(stats.dailySeries.begin(), stats.dailySeries.end(),
                                    [](const DailySalesPoint& day) { return day.totalRevenue > Money(); });
  if (anySales) {
    // Here too the section may yield no widget, and the card then keeps just its title row.
    if (QWidget* chart = container_.read(dashboardSectionsProvider).build(dashboard_section::salesChart, container_, card)) {
      column->addWidget(chart, 1);
    }
  } else {
    // The label is lowered to fit the sentence: "No sales in last 7 days".
    auto* none = dashboardLabel(QStringLiteral("No sales in ") + dashboardChartDaysLabel(days).toLower(), 13, 400,
                                card, dashboardMuted(dark));
    none->setObjectName(QStringLiteral("dashboardNoSales"));
    none->setAlignment(Qt::AlignCenter);
    column->addWidget(none, 1);
  }
  return card;
}

// Lists the newest bills with their age, amount and three buttons each, or a note when there are
// none. Voided bills can appear, because the query behind the list does not leave them out.
QWidget* DashboardScreen::buildRecentBills(QWidget* parent) {
  const DashboardStats& stats = *container_.read(dashboardStatsProvider).value();
  const bool dark = container_.read(themeModeProvider);
  const QString symbol = container_.read(currencyProvider);
  const QColor accent = AppTheme::primaryOf(this);
  auto* card = new Card(parent);
  card->setObjectName(QStringLiteral("dashboardRecentBills"));
  card->setFixedHeight(kDashboardCardHeight);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(16, 12, 16, 12);
  column->addWidget(dashboardElided(QStringLiteral("Recent Bills"), 15, 600, card));
  if (stats.recentBills.empty()) {
    column->addStretch();
    column->addWidget(new MaterialIcon(QStringLiteral("receipt_long"), 40, IconStyle::outlined, card), 0,
                      Qt::AlignHCenter);
    auto* none = dashboardLabel(QStringLiteral("No bills yet"), 13, 400, card, dashboardMuted(dark));
    none->setAlignment(Qt::AlignCenter);
    column->addWidget(none);
    column->addStretch();
    return card;
  }
  // Five rows fit the card: no scrolling.
  auto* list = new QWidget(card);
  auto* rows = new QVBoxLayout(list);
  rows->setContentsMargins(0, 4, 0, 0);
  rows->setSpacing(12);
  // Taken once, so the ages in all rows are measured from the same moment. They are fixed texts
  // and move on with the next rebuild, not by themselves.
  const QDateTime now = container_.read(clockProvider)->now();
  const QColor iconColor = palette().color(QPalette::WindowText);
  for (const Bill& bill : stats.recentBills) {
    auto* rowWidget = new QWidget(list);
    rowWidget->setObjectName(QStringLiteral("dashboardRecentBill"));
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* avatar = new QLabel(rowWidget);
    avatar->setFixedSize(32, 32);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setPixmap(materialIcon(QStringLiteral("receipt"), 16, IconStyle::outlined, accent).pixmap(16, 16));
    // Half of the 32 pixel side as radius makes the badge round.
    avatar->setStyleSheet(QStringLiteral("background: %1; border-radius: 16px;").arg(tinted(accent, 0.12).name(QColor::HexArgb)));
    row->addWidget(avatar);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    ElidedLabel* label = dashboardElided(formatBillLabel(bill), 14, 600, rowWidget);
    label->setObjectName(QStringLiteral("dashboardRecentBillLabel"));
    texts->addWidget(label);
    texts->addWidget(dashboardElided(timeSinceBill(now, bill.billDateTime), 12, 400, rowWidget, dashboardMuted(dark)));
    row->addLayout(texts, 1);
    QLabel* amount = dashboardLabel(formatCurrencyAmount(symbol, bill.totalAmount), 14, 700, rowWidget, accent);
    amount->setObjectName(QStringLiteral("dashboardRecentBillAmount"));
    row->addWidget(amount);
    // Captures the row by reference, which holds because it is called only within the same pass of
    // the loop. The click functions outlive that pass, so they must capture by value.
    auto addButton = [&](const char* name, const QString& tip, const char* icon, QColor color,
                         std::function<void()> onClick) {
      auto* button = new QToolButton(rowWidget);
      button->setObjectName(QString::fromLatin1(name));
      button->setAutoRaise(true);
      button->setToolTip(tip);
      button->setMinimumSize(28, 28);
      button->setIcon(materialIcon(QString::fromLatin1(icon), 18, IconStyle::outlined, color));
      connect(button, &QToolButton::clicked, this, std::move(onClick));
      row->addWidget(button);
    };
    // Preview needs the whole bill and therefore copies it; the other two get along with the id. A
    // reference into the stats could dangle once a refresh replaces them.
    addButton("dashboardPreviewBill", QStringLiteral("Preview"), "visibility", iconColor,
              [this, bill] { spawn(container_.read(dashboardActionsProvider).previewBill(this, container_, bill)); });
    addButton("dashboardShareBill", QStringLiteral("Share / save PDF"), "share", iconColor,
              [this, id = bill.id] { spawn(container_.read(dashboardActionsProvider).shareBillPdf(this, container_, id)); });
    addButton("dashboardPrintBill", QStringLiteral("Print Bill"), "print", accent,
              [this, id = bill.id] { spawn(container_.read(dashboardActionsProvider).reprintBill(this, container_, id)); });
    rows->addWidget(rowWidget);
  }
  // Keeps fewer than five rows at the top instead of spreading them over the card.
  rows->addStretch();
  column->addWidget(list, 1);
  return card;
}

}  // namespace morvado
