/*
 * Frames the application's pages with navigation: a rail at the side on wide windows, a bottom bar
 * with a "more" sheet on compact ones, and the printer strip under the page. The highlighted entry
 * follows from the current location, and a change of selection, theme, language or width throws
 * the bar away and builds a new one from the providers' current values. The same class runs the
 * welcome tour over that navigation. Each tour step selects its entry, goes to its route, measures
 * the target in a later UI task and only then shows the overlay, so a step's order of calls
 * matters.
 */
#include "features/dashboard/presentation/shell_layout/shell_layout.h"

#include "core/analytics/app_analytics.h"
#include "core/l10n/app_language_notifier.h"
#include "core/l10n/app_strings.h"
#include "core/services/update/update_notifier.h"
#include "core/utils/ui_thread.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/responsive_layout.h"
#include "core/widgets/theme_mode_notifier.h"
#include "core/widgets/theme_roles.h"
#include "features/billing/presentation/billing_routes.h"
#include "features/dashboard/presentation/shell_layout/printer_status_bar.h"
#include "features/dashboard/presentation/shell_layout/shell_nav_button.h"
#include "features/dashboard/presentation/shell_layout/shell_navigation.h"
#include "features/dashboard/presentation/shell_layout/shell_page_background.h"
#include "features/hardware/data/printer_status_notifier.h"
#include "features/notifications/data/notification_feed.h"
#include "features/notifications/presentation/notifications_routes.h"
#include "features/settings/data/customer_module_settings.h"
#include "features/settings/data/table_management_settings.h"

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QToolButton>
#include <QVariantAnimation>

namespace morvado {

namespace {

// A target is looked for once and then up to 20 times more, each in its own UI task, before the
// step is passed over.
constexpr int kMeasuringAttempts = 20;

}  // namespace

ShellLayout::ShellLayout(ProviderContainer& container, Router& router, const QString& path, QWidget* pageArea,
                         QWidget* parent)
    : ShellFrame(parent), container_(container), router_(&router), location_(path), pageArea_(pageArea) {
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  body_ = new QWidget(this);
  row_ = new QHBoxLayout(body_);
  row_->setContentsMargins(0, 0, 0, 0);
  row_->setSpacing(0);
  // The page stays in this row for the shell's whole life; only the rail is replaced, always
  // inserted at position 0 before it.
  row_->addWidget(new ShellPageBackground(pageArea_, body_), 1);
  printerBar_ = new PrinterStatusBar(container_, this);
  column_->addWidget(body_, 1);
  column_->addWidget(printerBar_);
  // The overlay is a child of body_ but in no layout, so it covers rail and page, not the printer
  // strip, and its geometry has to be set by hand.
  overlay_ = new SpotlightTourOverlay(body_);
  overlay_->hide();
  connect(overlay_, &SpotlightTourOverlay::nextClicked, this, [this] { spotlightNext(); });
  connect(overlay_, &SpotlightTourOverlay::skipClicked, this, [this] { endSpotlightTour(true); });

  // rebuildNavigation chooses between rail and bottom bar by this flag, so it is set first.
  compact_ = ResponsiveLayout::isCompact(this);
  rebuildNavigation();

  // The new value is ignored, since building a bar reads what it needs from the container; the
  // generic parameter lets one lambda serve providers of different value types.
  auto rebuild = [this](const auto&) { rebuildNavigation(); };
  keepUntilDestroyed(this, container_.listen(themeModeProvider, rebuild));
  keepUntilDestroyed(this, container_.listen(customerModuleVisibleProvider, rebuild));
  keepUntilDestroyed(this, container_.listen(appLanguageProvider, rebuild));
  keepUntilDestroyed(this, container_.listen(updateProvider, rebuild));
  keepUntilDestroyed(this, container_.listen(unreadNotificationCountProvider, rebuild));
  keepUntilDestroyed(this, container_.listen(onboardingProvider,
                                             [this](const OnboardingState& state) { onOnboardingChanged(state); }));
  // The tour request number found here is the baseline: only a later rise counts as a new request.
  lastOnboarding_ = container_.read(onboardingProvider);

  updateSelectedIndex();
  spawn(container_.read(appAnalyticsProvider)->trackNavigation(location_));
}

void ShellLayout::showEvent(QShowEvent* event) {
  ShellFrame::showEvent(event);
  // Built before it had a window, the shell only now knows how wide it is.
  followWindowWidth();
  // Later shows still check the width above, but the first-frame work runs once per shell.
  if (firstShown_) return;
  firstShown_ = true;
  // Posted, so it runs after this event has been handled; the QPointer covers a shell destroyed
  // before then.
  postToUi([shell = QPointer<ShellLayout>(this)] {
    if (shell) shell->afterFirstFrame();
  });
}

void ShellLayout::afterFirstFrame() {
  maybeStartSpotlightTour();
  emit firstFrameShown();
}

void ShellLayout::setLocation(const QString& path) {
  // Setting the same path again must not track the navigation twice.
  if (path == location_) return;
  location_ = path;
  updateSelectedIndex();
  spawn(container_.read(appAnalyticsProvider)->trackNavigation(path));
  if (path == billingLocation()) spawn(container_.notifier(printerStatusProvider)->ensureUsbSessionActive());
}

bool ShellLayout::customersVisible() const { return container_.read(customerModuleVisibleProvider); }

QString ShellLayout::text(const char* key) const {
  return AppStrings::t(container_.read(appLanguageProvider), QString::fromLatin1(key));
}

// Only asks the router to move. location_ stays as it is until setLocation is called with the new
// path.
void ShellLayout::go(const QString& location) {
  if (router_) router_->go(location);
}

void ShellLayout::updateSelectedIndex() {
  const int index = indexForLocation(location_, customersVisible());
  // Moving between pages of the same entry keeps the bar as it is.
  if (index == selectedIndex_) return;
  selectedIndex_ = index;
  rebuildNavigation();
}

void ShellLayout::selectDestination(int index) {
  // During the tour the steps own the selection, so clicks on the navigation are ignored.
  if (tourActive_) return;
  const QString target =
      destinationFor(index, location_, customersVisible(), container_.read(tableManagementVisibleProvider));
  // An empty target means there is nowhere to go; the old selection then stays highlighted.
  if (target.isEmpty()) return;
  // The highlight moves before the route does. When setLocation later arrives at the same index,
  // updateSelectedIndex returns early and the bar is not built a second time.
  selectedIndex_ = index;
  rebuildNavigation();
  go(target);
}

void ShellLayout::rebuildNavigation() {
  // The buttons and the keys point into the old bar, so both are cleared before it is given up for
  // deletion.
  navButtons_.clear();
  for (auto& key : navKeys_.keys) key.attach(nullptr);
  // The old bar may hold the button whose click led here: it goes later.
  for (QWidget* old : {rail_, bottomBar_}) {
    if (!old) continue;
    old->hide();
    // Losing its parent takes the old bar out of the layout at once, although its deletion waits
    // for the event loop.
    old->setParent(nullptr);
    old->deleteLater();
  }
  rail_ = nullptr;
  bottomBar_ = nullptr;
  if (compact_) {
    buildBottomBar();
  } else {
    buildRail();
  }
  // A new bar is stacked above what was there; the tour's dimming stays on top of it.
  if (overlay_->isVisible()) overlay_->raise();
}

void ShellLayout::buildRail() {
  const bool dark = container_.read(themeModeProvider);
  const UpdateState update = container_.read(updateProvider);
  rail_ = new QFrame(body_);
  rail_->setObjectName(QStringLiteral("shellRail"));
  setNavigationRail(rail_);
  rail_->setFixedWidth(railExtended_ ? kRailExtended : kRailCollapsed);
  auto* column = new QVBoxLayout(rail_);
  column->setContentsMargins(8, 12, 8, 12);
  column->setSpacing(4);

  auto* toggle = new QToolButton(rail_);
  toggle->setAutoRaise(true);
  toggle->setIcon(materialIcon(railExtended_ ? QStringLiteral("menu_open") : QStringLiteral("menu"), 24,
                               IconStyle::filled, palette().color(QPalette::WindowText)));
  toggle->setIconSize(QSize(24, 24));
  toggle->setToolTip(text(railExtended_ ? "collapse" : "expand"));
  connect(toggle, &QToolButton::clicked, this, [this] { toggleRail(); });
  column->addWidget(toggle, 0, Qt::AlignLeft);

  const auto entries = shellEntries(customersVisible());
  for (int index = 0; index < static_cast<int>(entries.size()); ++index) {
    const ShellEntry& entry = entries[index];
    const bool selected = index == selectedIndex_;
    auto* button = new ShellNavButton(entry.icon, text(entry.labelKey.toLatin1().constData()), selected,
                                      ShellNavButton::Shape::railRow, rail_);
    button->setLabelVisible(railExtended_);
    // Only the selected entry's icon gets its key on the rail. A tour step that targets a
    // navigation entry can therefore be measured only after selectedIndex_ is set to it and the
    // rail is rebuilt.
    if (selected) navKeys_.forModule(entry.module).attach(button->icon());
    if (entry.module == AppModuleId::settings) button->setBadge(update.updateAvailable && !update.dismissed);
    connect(button, &ShellNavButton::clicked, this, [this, index] { selectDestination(index); });
    column->addWidget(button);
    navButtons_.push_back(button);
  }
  column->addStretch();
  if (railExtended_) {
    // The caption names the mode in force, while the button below shows the one a click leads to:
    // in dark mode the caption is dark_mode and the icon light_mode.
    auto* caption = new QLabel(text(dark ? "dark_mode" : "light_mode"), rail_);
    setTextStyle(caption, TextStyle::labelSmall);
    column->addWidget(caption);
  }
  auto* theme = new QToolButton(rail_);
  theme->setObjectName(QStringLiteral("themeToggle"));
  theme->setAutoRaise(true);
  theme->setIcon(materialIcon(dark ? QStringLiteral("light_mode") : QStringLiteral("dark_mode"), 24, IconStyle::outlined,
                              palette().color(QPalette::WindowText)));
  theme->setIconSize(QSize(24, 24));
  theme->setToolTip(text(dark ? "light_mode" : "dark_mode"));
  connect(theme, &QToolButton::clicked, this, [this] { spawn(container_.notifier(themeModeProvider)->toggleTheme()); });
  column->addWidget(theme, 0, Qt::AlignLeft);
  row_->insertWidget(0, rail_);
}

void ShellLayout::toggleRail() {
  railExtended_ = !railExtended_;
  // Builds the new rail at its final width; the animation then starts it again from the old one.
  rebuildNavigation();
  // The new rail grows or shrinks from the old width over 300 ms.
  auto* animation = new QVariantAnimation(rail_);
  animation->setDuration(300);
  animation->setStartValue(railExtended_ ? kRailCollapsed : kRailExtended);
  animation->setEndValue(railExtended_ ? kRailExtended : kRailCollapsed);
  connect(animation, &QVariantAnimation::valueChanged, rail_,
          [rail = rail_](const QVariant& width) { rail->setFixedWidth(width.toInt()); });
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void ShellLayout::buildBottomBar() {
  bottomBar_ = new QFrame(this);
  bottomBar_->setObjectName(QStringLiteral("shellBottomBar"));
  setNavigationRail(bottomBar_);
  bottomBar_->setFixedHeight(kBottomBarHeight);
  auto* row = new QHBoxLayout(bottomBar_);
  row->setContentsMargins(4, 0, 4, 0);
  struct BarItem {
    const char* labelKey;
    AppModuleId module;
    int index;  // -1: More
    QString icon;
  };
  // Indices 0 to 3 must agree with the first four of shellEntries, because the sheet behind "more"
  // lists the entries from 4 on.
  const BarItem items[] = {{"home", AppModuleId::dashboard, 0, "dashboard"},
                           {"billing", AppModuleId::billing, 1, "receipt_long"},
                           {"stock", AppModuleId::inventory, 2, "inventory_2"},
                           {"reports", AppModuleId::reports, 3, "bar_chart"},
                           {"more", AppModuleId::support, -1, "more_horiz"}};
  for (const BarItem& item : items) {
    // "More" stands for everything in its sheet: a selected index of 5 lights it, an index of 2
    // lights "stock".
    const bool selected = item.index < 0 ? selectedIndex_ >= 4 : selectedIndex_ == item.index;
    auto* button = new ShellNavButton(item.icon, text(item.labelKey), selected, ShellNavButton::Shape::barItem, bottomBar_);
    if (item.index >= 0) {
      navKeys_.forModule(item.module).attach(button->icon());
      connect(button, &ShellNavButton::clicked, this, [this, index = item.index] { selectDestination(index); });
    } else {
      button->setBadge(container_.read(unreadNotificationCountProvider) > 0);
      connect(button, &ShellNavButton::clicked, this, [this] {
        // The sheet does not open through selectDestination, so the tour check is repeated here.
        if (!tourActive_) showMoreSheet();
      });
    }
    row->addWidget(button, 1);
    navButtons_.push_back(button);
  }
  // Appended after the printer strip, which therefore sits between the page and the bottom bar.
  column_->addWidget(bottomBar_);
}

// Opens the sheet without blocking. Its rows are filled from the providers' values at this moment
// and are not updated while it is open; the sheet deletes itself on closing.
void ShellLayout::showMoreSheet() {
  auto* sheet = new QDialog(this, Qt::Dialog | Qt::FramelessWindowHint);
  sheet->setObjectName(QStringLiteral("moreSheet"));
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  sheet->setModal(true);
  auto* column = new QVBoxLayout(sheet);
  auto* handle = new QFrame(sheet);
  handle->setFixedSize(36, 4);
  handle->setStyleSheet(QStringLiteral("background: palette(mid); border-radius: 2px;"));
  column->addWidget(handle, 0, Qt::AlignHCenter);

  const int unread = container_.read(unreadNotificationCountProvider);
  auto* notifications = new ShellNavButton(QStringLiteral("notifications"), text("notifications"), false,
                                           ShellNavButton::Shape::sheetRow, sheet);
  notifications->setBadge(unread > 0, QString::number(unread), QColor(0xD3, 0x2F, 0x2F));
  connect(notifications, &ShellNavButton::clicked, this, [this, sheet] {
    // With WA_DeleteOnClose the deletion is deferred, so the handler can still finish after
    // closing the sheet its button lives in.
    sheet->close();
    if (router_) router_->push(notificationsLocation());
  });
  column->addWidget(notifications);

  const auto entries = shellEntries(customersVisible());
  // Starts where the bottom bar's own entries end, and keeps the index of the full list, as
  // selectDestination expects.
  for (int index = 4; index < static_cast<int>(entries.size()); ++index) {
    const ShellEntry& entry = entries[index];
    auto* row = new ShellNavButton(entry.icon, text(entry.labelKey.toLatin1().constData()), index == selectedIndex_,
                                   ShellNavButton::Shape::sheetRow, sheet);
    connect(row, &ShellNavButton::clicked, this, [this, sheet, index] {
      sheet->close();
      selectDestination(index);
    });
    column->addWidget(row);
  }
  auto* divider = new QFrame(sheet);
  divider->setFrameShape(QFrame::HLine);
  column->addWidget(divider);
  const bool dark = container_.read(themeModeProvider);
  auto* theme = new ShellNavButton(dark ? QStringLiteral("light_mode") : QStringLiteral("dark_mode"),
                                   text(dark ? "light_mode" : "dark_mode"), false, ShellNavButton::Shape::sheetRow,
                                   sheet);
  connect(theme, &ShellNavButton::clicked, this, [this, sheet] {
    // The toggle may rebuild the bottom bar through the theme listener; the sheet is a child of
    // the shell, not of the bar, and outlives that.
    spawn(container_.notifier(themeModeProvider)->toggleTheme());
    sheet->close();
  });
  column->addWidget(theme);

  // The width is fixed before adjustSize so that the height fits it. The sheet's lower edge then
  // meets the shell's: in a shell 800 high, a sheet 300 high is placed at y 500.
  sheet->setFixedWidth(width());
  sheet->adjustSize();
  sheet->move(mapToGlobal(QPoint(0, height() - sheet->height())));
  sheet->show();
}

void ShellLayout::resizeEvent(QResizeEvent* event) {
  ShellFrame::resizeEvent(event);
  overlay_->setGeometry(body_->rect());
  followWindowWidth();
}

void ShellLayout::followWindowWidth() {
  const bool compact = ResponsiveLayout::isCompact(this);
  // Called for every resize, but the navigation is rebuilt only when the window crosses the
  // compact limit.
  if (compact == compact_) return;
  compact_ = compact;
  rebuildNavigation();
  // The tour needs the rail, so a window turned compact ends it; false leaves the tour unmarked as
  // completed by this call.
  if (compact_ && tourActive_) {
    postToUi([shell = QPointer<ShellLayout>(this)] {
      if (shell) shell->endSpotlightTour(false);
    });
  }
}

// The welcome tour.

void ShellLayout::onOnboardingChanged(const OnboardingState& next) {
  const int previousRequest = lastOnboarding_ ? lastOnboarding_->spotlightTourRequest : 0;
  lastOnboarding_ = next;
  // Until the first frame the width is not known; the first frame looks again.
  if (!firstShown_) return;
  if (compact_) {
    skipOnboardingOnMobile();
    return;
  }
  if (next.loaded && !next.welcomeTourCompleted) maybeStartSpotlightTour();
  // A request is recognised by its number rising, for example from 2 to 3, so other onboarding
  // changes don't restart the tour. If the line above has already posted a start, that one finds
  // tourActive_ set and returns.
  if (next.spotlightTourRequest > previousRequest && !tourActive_) {
    tourScheduled_ = false;
    startSpotlightTour();
  }
}

void ShellLayout::maybeStartSpotlightTour() {
  if (tourScheduled_ || tourActive_) return;
  if (compact_) {
    skipOnboardingOnMobile();
    return;
  }
  const OnboardingState state = container_.read(onboardingProvider);
  if (!state.loaded || state.welcomeTourCompleted) return;
  // Both the first frame and an onboarding change can lead here; the flag keeps a second start
  // from being queued before the first has run.
  tourScheduled_ = true;
  postToUi([shell = QPointer<ShellLayout>(this)] {
    if (shell) shell->startSpotlightTour();
  });
}

// Compact windows get no tour, so it is recorded as done. The check keeps the change this causes
// in the provider from marking it again.
void ShellLayout::skipOnboardingOnMobile() {
  const OnboardingState state = container_.read(onboardingProvider);
  if (state.loaded && !state.welcomeTourCompleted) spawn(container_.notifier(onboardingProvider)->markWelcomeTourCompleted());
}

void ShellLayout::startSpotlightTour() {
  // The window may have turned compact, or a requested tour begun, between posting the start and
  // running it.
  if (compact_ || tourActive_) return;
  std::vector<SpotlightTourStep> steps = buildSpotlightTourSteps(customersVisible());
  if (steps.empty()) return;
  tourSteps_ = std::move(steps);
  tourActive_ = true;
  tourStepIndex_ = 0;
  tourTarget_.reset();
  measuringAttempts_ = 0;
  // The rail is opened and the first step's entry selected before the rebuild, because that
  // rebuild attaches the key the step is measured by.
  railExtended_ = true;
  selectedIndex_ = tourSteps_.front().navIndex;
  rebuildNavigation();
  if (location_ != tourSteps_.front().route) go(tourSteps_.front().route);
  scheduleSpotlightMeasure();
}

void ShellLayout::scheduleSpotlightMeasure() {
  // Hidden until the new target is known, and measured in a later UI task so that the rebuilt bar
  // and the page can be laid out first.
  overlay_->hide();
  postToUi([shell = QPointer<ShellLayout>(this)] {
    if (shell) shell->measureSpotlight();
  });
}

// Resolves a step's target to the key of a live widget: "nav_" plus a module's name gives that
// module's navigation icon, the other names a control on a page. An unknown name gives null, which
// measureSpotlight retries and then passes over like a control that never appears.
WidgetKey* ShellLayout::keyForTourTarget(const QString& targetId) {
  for (const auto& guide : appModuleGuides()) {
    if (targetId == QStringLiteral("nav_") + appModuleName(guide.id)) return &navKeys_.forModule(guide.id);
  }
  if (targetId == QStringLiteral("billing_header")) return &SpotlightTargets::billingHeader();
  if (targetId == QStringLiteral("billing_checkout")) return &SpotlightTargets::billingCheckoutButton();
  if (targetId == QStringLiteral("inventory_search")) return &SpotlightTargets::inventorySearchField();
  if (targetId == QStringLiteral("inventory_add")) return &SpotlightTargets::inventoryAddProductButton();
  return nullptr;
}

void ShellLayout::measureSpotlight() {
  // A measurement posted before the tour ended still arrives here and must do nothing.
  if (!tourActive_ || tourSteps_.empty()) return;
  WidgetKey* key = keyForTourTarget(tourSteps_.at(tourStepIndex_).targetId);
  std::optional<QRect> where = key ? key->rectInWindow() : std::nullopt;
  if (!where && measuringAttempts_ < kMeasuringAttempts) {
    // On a small window the page may keep the control on another tab (the register's cart).
    if (key) key->bringIntoView();
    ++measuringAttempts_;
    scheduleSpotlightMeasure();
    return;
  }
  // Found or given up, the next step starts with its full number of attempts.
  measuringAttempts_ = 0;
  if (!where) {
    // A control that never appears (a page this member may not open) is
    // passed over, so the tour never holds the navigation.
    spotlightNext();
    return;
  }
  // The key's rectangle is in window coordinates, the overlay draws in those of body_. With body_
  // at (0, 40), a target at (300, 200) becomes (300, 160).
  const QPoint windowOffset = body_->mapTo(window(), QPoint(0, 0));
  tourTarget_ = where->translated(-windowOffset);
  showTourStep();
}

// Needs tourTarget_ to be set, which measureSpotlight does just before calling it.
void ShellLayout::showTourStep() {
  overlay_->setGeometry(body_->rect());
  overlay_->showStep(tourSteps_.at(tourStepIndex_), tourStepIndex_, static_cast<int>(tourSteps_.size()), *tourTarget_,
                     AppTheme::primaryOf(this));
  overlay_->show();
  // The overlay was hidden while the bar was rebuilt, so rebuildNavigation did not raise it above
  // the new rail.
  overlay_->raise();
}

void ShellLayout::spotlightNext() {
  if (tourSteps_.empty()) return;
  // Going past the last step ends the tour as completed, also when that step was passed over for
  // want of its control. With five steps, index 4 is the last.
  if (tourStepIndex_ + 1 >= static_cast<int>(tourSteps_.size())) {
    endSpotlightTour(true);
    return;
  }
  ++tourStepIndex_;
  tourTarget_.reset();
  // As at the start of the tour, selection and rebuild come before measuring, so the rail carries
  // this step's key.
  selectedIndex_ = tourSteps_.at(tourStepIndex_).navIndex;
  rebuildNavigation();
  if (location_ != tourSteps_.at(tourStepIndex_).route) go(tourSteps_.at(tourStepIndex_).route);
  scheduleSpotlightMeasure();
}

void ShellLayout::endSpotlightTour(bool markCompleted) {
  if (markCompleted) spawn(container_.notifier(onboardingProvider)->markWelcomeTourCompleted());
  tourActive_ = false;
  tourTarget_.reset();
  // Without steps, a measurement still queued or a late click on "next" returns at once.
  tourSteps_.clear();
  tourStepIndex_ = 0;
  overlay_->hide();
  // No entry has this index, so updateSelectedIndex sees a change for the current page's entry and
  // rebuilds the bar, even if the tour ended on that very entry.
  selectedIndex_ = -1;  // recomputed from the location below
  updateSelectedIndex();
}

}  // namespace morvado
