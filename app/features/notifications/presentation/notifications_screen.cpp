/*
 * Builds a fixed bar above one replaceable body and keeps both in step with the providers. User
 * actions go to the database or the preferences and do not touch the widgets; the change comes
 * back through a listener, which rebuilds the body or updates the bar. A rebuild makes new tiles
 * from the current list, so nothing kept in a tile outlives it. The end of the file registers the
 * screen as a shot with sample notices and waits until they are on display.
 */
#include "features/notifications/presentation/notifications_screen.h"

#include "core/database/app_database.h"
#include "core/providers/core_providers.h"
#include "core/widgets/card.h"
#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/responsive_layout.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_mode_notifier.h"
#include "core/widgets/theme_roles.h"
#include "features/notifications/data/app_notifier.h"
#include "features/notifications/data/notification_feed.h"
#include "features/notifications/data/notification_prefs.h"
#include "features/notifications/presentation/notification_tile.h"
#include "features/staff/data/staff_access.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace morvado {

namespace {

using Notices = std::vector<AppNotification>;

constexpr int kNotificationsEmptyIconSize = 72;
// Limits the wait in seedNotificationsShot: after 200 queries without the expected screen it
// throws.
constexpr int kNotificationsShotRoundTrips = 200;

}  // namespace

NotificationsScreen::NotificationsScreen(ProviderContainer& container, NotificationNavigation navigation,
                                         QWidget* parent)
    : QWidget(parent), container_(container), navigation_(std::move(navigation)) {
  setObjectName(QStringLiteral("notificationsScreen"));
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);

  auto* bar = new QWidget(this);
  auto* row = new QHBoxLayout(bar);
  const QMargins padding = ResponsiveLayout::screenPadding(this);
  row->setContentsMargins(padding.left(), 12, padding.right() - 8, 12);
  auto* title = new QLabel(QStringLiteral("Notifications"), bar);
  setTextStyle(title, TextStyle::titleLarge);
  row->addWidget(title, 1);
  markAllRead_ = new QPushButton(QStringLiteral("Mark all read"), bar);
  markAllRead_->setObjectName(QStringLiteral("notificationsMarkAllRead"));
  setButtonKind(markAllRead_, ButtonKind::text);
  row->addWidget(markAllRead_);
  settings_ = new QToolButton(bar);
  settings_->setObjectName(QStringLiteral("notificationsSettings"));
  settings_->setAutoRaise(true);
  settings_->setToolTip(QStringLiteral("Notification settings"));
  settings_->setIcon(materialIcon(QStringLiteral("more_vert"), 22, IconStyle::outlined, palette().color(QPalette::WindowText)));
  settings_->setIconSize(QSize(22, 22));
  // The menu opens on the press itself, without a separate click action. The style sheet below
  // hides the arrow that Qt draws on a tool button with a menu.
  settings_->setPopupMode(QToolButton::InstantPopup);
  settings_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
  auto* menu = new QMenu(settings_);
  stockAlerts_ = menu->addAction(QStringLiteral("Low stock alerts"));
  stockAlerts_->setCheckable(true);
  popups_ = menu->addAction(QStringLiteral("Pop-up when a new alert arrives"));
  popups_->setCheckable(true);
  menu->addSeparator();
  clearRead_ = menu->addAction(QStringLiteral("Clear read notifications"));
  settings_->setMenu(menu);
  row->addWidget(settings_);
  column_->addWidget(bar);
  column_->addWidget(new Divider(this));

  const std::shared_ptr<AppDatabase> db = container_.read(appDatabaseProvider);
  // The time is taken at the click, not when the screen was built.
  connect(markAllRead_, &QPushButton::clicked, this, [this, db] {
    spawn(AppNotifier::markAllRead(*db, container_.read(clockProvider)->now()));
  });
  connect(stockAlerts_, &QAction::triggered, this, [this] {
    // The new value is the opposite of the stored preference, not the entry's own check mark,
    // which Qt has already flipped by the time triggered arrives. With alerts stored as on, a
    // click writes off.
    spawn(container_.notifier(notificationPrefsProvider)->setStockAlerts(!container_.read(notificationPrefsProvider).stockAlerts));
  });
  connect(popups_, &QAction::triggered, this, [this] {
    spawn(container_.notifier(notificationPrefsProvider)->setPopups(!container_.read(notificationPrefsProvider).popups));
  });
  connect(clearRead_, &QAction::triggered, this, [db] { spawn(AppNotifier::clearRead(*db)); });

  keepUntilDestroyed(this, container_.listen(notificationsProvider, [this](const AsyncValue<Notices>&) { rebuild(); }));
  // Tiles get the dark flag in their constructor, so a theme change needs new tiles.
  keepUntilDestroyed(this, container_.listen(themeModeProvider, [this](const auto&) { rebuild(); }));
  keepUntilDestroyed(this, container_.listen(unreadNotificationCountProvider,
                                             [this](int unread) { markAllRead_->setEnabled(unread > 0); }));
  keepUntilDestroyed(this, container_.listen(notificationPrefsProvider, [this](const NotificationPrefs&) { followPrefs(); }));
  // The listeners above are not asked to fire at once, so the first state of the button, the menu
  // and the body is applied by hand here.
  markAllRead_->setEnabled(container_.read(unreadNotificationCountProvider) > 0);
  followPrefs();
  rebuild();
  // So that the stock notices are current while the centre is open.
  spawn(AppNotifier::scanStock(*db));
}

// status_ is null while loading and with a list, which gives an empty string.
QString NotificationsScreen::statusText() const { return status_ ? status_->text() : QString(); }

// Copies the stored preferences into the check marks. setChecked emits toggled but not triggered,
// so this does not run the handlers that write the preferences.
void NotificationsScreen::followPrefs() {
  const NotificationPrefs& prefs = container_.read(notificationPrefsProvider);
  stockAlerts_->setChecked(prefs.stockAlerts);
  popups_->setChecked(prefs.popups);
}

// Picks one of four bodies from the feed's state and swaps it in. An error is tested first, so it
// wins even if the state also holds a value, and value() is read only once hasValue() is known to
// be true.
void NotificationsScreen::rebuild() {
  const AsyncValue<Notices>& shownList = container_.read(notificationsProvider);
  // These pointers belong to the body about to go. They are reset before the new one is built, as
  // buildList appends to tiles_ and the other builders set status_.
  tiles_.clear();
  status_ = nullptr;
  QWidget* next = nullptr;
  if (shownList.hasError()) {
    shown_ = Shown::error;
    next = buildCentred(QStringLiteral("Could not load notifications: ") + shownList.errorText());
  } else if (shownList.isLoading() || !shownList.hasValue()) {
    shown_ = Shown::loading;
    next = new QWidget(this);
    auto* centre = new QVBoxLayout(next);
    centre->addWidget(new CircularProgressIndicator(36, 4, next), 0, Qt::AlignCenter);
  } else if (shownList.value()->empty()) {
    shown_ = Shown::empty;
    next = buildEmpty();
  } else {
    shown_ = Shown::list;
    next = buildList(*shownList.value());
  }
  // The first call, from the constructor, has no body to replace. Later the old one is hidden so
  // that the layout gives its space to the new one at once, while its deletion waits for the event
  // loop.
  if (body_) {
    // The press that led here may still be on its way out of a tile.
    body_->hide();
    body_->deleteLater();
  }
  body_ = next;
  // The stretch of 1 gives the body the height that the bar and the divider leave.
  column_->addWidget(body_, 1);
}

// Centres a message between two stretches and leaves its label in status_, where statusText()
// finds it.
QWidget* NotificationsScreen::buildCentred(const QString& text) {
  auto* view = new QWidget(this);
  auto* centre = new QVBoxLayout(view);
  centre->addStretch();
  status_ = new QLabel(view);
  // Set before the text, since a label left to detect the format could read markup in an error
  // message as rich text.
  status_->setTextFormat(Qt::PlainText);
  status_->setText(text);
  status_->setWordWrap(true);
  status_->setAlignment(Qt::AlignCenter);
  centre->addWidget(status_);
  centre->addStretch();
  return view;
}

// Only the heading goes into status_; the explanatory line below it is not part of statusText().
QWidget* NotificationsScreen::buildEmpty() {
  auto* view = new QWidget(this);
  auto* centre = new QVBoxLayout(view);
  centre->setSpacing(8);
  centre->addStretch();
  auto* bell = new MaterialIcon(QStringLiteral("notifications_none"), kNotificationsEmptyIconSize, IconStyle::outlined, view);
  bell->setColor(palette().color(QPalette::PlaceholderText));
  centre->addWidget(bell, 0, Qt::AlignHCenter);
  status_ = new QLabel(QStringLiteral("You're all caught up"), view);
  setTextStyle(status_, TextStyle::titleMedium);
  status_->setAlignment(Qt::AlignCenter);
  centre->addWidget(status_);
  auto* line = new QLabel(QStringLiteral("Low stock and update alerts show up here."), view);
  setTextStyle(line, TextStyle::bodyMedium);
  line->setWordWrap(true);
  line->setAlignment(Qt::AlignCenter);
  centre->addWidget(line);
  centre->addStretch();
  return view;
}

// Makes one tile per notice, in the order of the list, and records it in tiles_. The returned
// scroll area owns the page and, through it, the tiles, so tiles_ holds plain pointers that
// rebuild() must clear.
QWidget* NotificationsScreen::buildList(const Notices& notices) {
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("notificationsList"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* page = new QWidget(scroll);
  auto* list = new QVBoxLayout(page);
  list->setContentsMargins(0, 0, 0, 0);
  list->setSpacing(0);
  const bool dark = container_.read(themeModeProvider);
  // One reading of the clock serves the whole list, so the tiles measure age from the same moment.
  // It stays fixed until the next rebuild.
  const QDateTime now = container_.read(clockProvider)->now();
  for (const AppNotification& notice : notices) {
    // Puts dividers between tiles but not before the first: 3 notices get 2 dividers.
    if (!tiles_.empty()) list->addWidget(new Divider(page));
    auto* tile = new NotificationTile(notice, dark, now, page);
    // The notice is captured by copy because the list it comes from may be replaced while the tile
    // is still there. Dismissing needs no more than the id.
    connect(tile, &NotificationTile::openRequested, this, [this, notice] { open(notice); });
    connect(tile, &NotificationTile::dismissRequested, this, [this, id = notice.id] { dismiss(id); });
    list->addWidget(tile);
    tiles_.push_back(tile);
  }
  list->addStretch();
  scroll->setWidget(page);
  return scroll;
}

// Marks the notice read without waiting for the write, then navigates. A notice without a route is
// just marked read. The right to manage is looked up at the tap, so the route fits the member's
// rights at that moment.
void NotificationsScreen::open(const AppNotification& notice) {
  spawn(AppNotifier::markRead(*container_.read(appDatabaseProvider), notice.id, container_.read(clockProvider)->now()));
  const StockNoticeDestination& stock = container_.read(stockNoticeDestinationProvider);
  const std::optional<QString> route = notificationRoute(notice, container_.read(canManageProvider), stock);
  if (route) followNotificationRoute(*route, navigation_, stock);
}

// The tile is not removed here; it goes when the feed reports the changed list and rebuild() runs.
void NotificationsScreen::dismiss(std::int64_t id) { spawn(AppNotifier::dismiss(*container_.read(appDatabaseProvider), id)); }

namespace {

// Four different kinds, each with its own dedupe key. The info notice has neither body nor route,
// so the short form of a tile is shown as well.
std::vector<Notice> notificationsShotNotices() {
  return {{.title = QStringLiteral("Update available: v2.4.0"),
           .kind = NotificationKind::update,
           .dedupeKey = QStringLiteral("update"),
           .body = QStringLiteral("You have v2.3.1. Open Settings to update."),
           .route = QStringLiteral("/settings")},
          {.title = QStringLiteral("KOT not printed for Table 4"),
           .kind = NotificationKind::info,
           .dedupeKey = QStringLiteral("shot:kot")},
          {.title = QStringLiteral("Low stock: Basmati rice (Daawat Rozana, 5 kg bag)"),
           .kind = NotificationKind::lowStock,
           .dedupeKey = QStringLiteral("stock:1001"),
           .body = QStringLiteral("2.5 kg left (alert at 10)"),
           .route = QStringLiteral("/stock?filter=low")},
          {.title = QStringLiteral("Out of stock: Amul butter 500 g"),
           .kind = NotificationKind::outOfStock,
           .dedupeKey = QStringLiteral("stock:1002"),
           .body = QStringLiteral("No stock left. Reorder or restock this item."),
           .route = QStringLiteral("/stock?filter=out")}};
}

// The oldest notice is read; the others wait.
Task<void> seedNotificationsShot(ProviderContainer* container, QPointer<NotificationsScreen> screen) {
  const std::shared_ptr<AppDatabase> db = container->read(appDatabaseProvider);
  const std::vector<Notice> notices = notificationsShotNotices();
  // Awaited one by one, so the notices are raised in the order of the vector.
  for (const Notice& notice : notices) co_await AppNotifier::raise(*db, notice);
  const std::vector<AppNotification> seeded = co_await db->select(db->appNotifications()).get();
  co_await AppNotifier::markRead(*db, seeded.front().id, container->read(clockProvider)->now());
  // Four notices with one marked read leave 3 unread.
  const int unread = static_cast<int>(notices.size()) - 1;
  for (int trip = 0; trip < kNotificationsShotRoundTrips; ++trip) {
    // The screen can be destroyed during an await, which turns the guarded pointer null, so it is
    // tested again on each trip.
    if (!screen) co_return;
    // Both are checked because the tiles and the unread count follow different providers and need
    // not settle together.
    if (screen->tiles().size() == notices.size() && container->read(unreadNotificationCountProvider) == unread) co_return;
    // The result is dropped; the query is there to let time pass between two checks.
    co_await db->select(db->appNotifications()).limit(1).get();
  }
  throw std::runtime_error("the notification centre did not show its notices");
}

const ShotRegistration kNotificationsShot{"notifications", [](ProviderContainer& c, const ShotOptions&) {
                                            // The callbacks do nothing, so opening a notice in the
                                            // shot leads nowhere.
                                            auto* screen = new NotificationsScreen(
                                                c, {.go = [](const QString&) {}, .push = [](const QString&) {}});
                                            return ShotSubject{screen, [container = &c, screen = QPointer(screen)] {
                                                                 return seedNotificationsShot(container, screen);
                                                               }};
                                          }};

}  // namespace

}  // namespace morvado
