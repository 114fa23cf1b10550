// The watchers the shell starts and the banner they pop up, over a real
// database file, a fake clock and the register's own router.
#include "app/app_router.h"
#include "core/services/http_client.h"
#include "core/services/update/update_notifier.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/update/update_dialog.h"
#include "features/notifications/data/app_notifier.h"
#include "features/notifications/data/notification_prefs.h"
#include "features/notifications/presentation/notification_watchers.h"
#include "features/staff/data/staff_access.h"
#include "notifications/notifications_fixture.h"
#include "support/fake_http_server.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace morvado::testing {
namespace {

using namespace std::chrono_literals;

// The count goes only into the body, so raising the same item with another count is an update in
// place: same key, same kind, same title.
Notice lowStock(std::int64_t itemId, const QString& name, int left) {
  return {.title = QStringLiteral("Low stock: ") + name,
          .kind = NotificationKind::lowStock,
          .dedupeKey = AppNotifier::stockKey(itemId),
          .body = QStringLiteral("%1 nos left (alert at 10)").arg(left),
          .route = QStringLiteral("/stock?filter=low")};
}

class NotificationBannerTest : public ::testing::Test {
 protected:
  explicit NotificationBannerTest(std::vector<ProviderOverride> extra = {}, QJsonObject stored = {})
      : app(stored, std::move(extra)) {
    window.resize(1000, 700);
    // The messenger runs on the fake clock, so a banner's display time passes only when a test
    // advances it.
    SnackBarMessenger::install(&window, app.clock);
    shell = new QWidget(&window);
    window.show();
    keepRouter = app.container->listen(goRouterProvider, [](const auto&) {});
  }

  // Starts the watchers and lets them see the list as it is at start.
  void start() {
    // Notices already in the database when the feed first loads count as seen and do not pop up.
    // Tests therefore put in early rows or resize the window before calling start().
    startNotificationWatchers(*app.container, shell);
    ASSERT_EVENTUALLY(app.feedLoaded());
  }
  void raise(Notice notice) { await(AppNotifier::raise(*app.db(), std::move(notice))); }
  // Statements run in order: after two round trips the feed has heard of every write before them.
  void settled() {
    for (int trip = 0; trip < 2; ++trip) await(app.db()->select(app.db()->appNotifications()).limit(1).get());
    // Meant for checks that nothing happened, where there is no change to wait for.
    QApplication::processEvents();
  }
  // Null until a banner is up; bannerText then gives an empty string, so tests can poll it while
  // the banner is on its way.
  static SnackBar* banner() { return scaffoldMessengerKey() ? scaffoldMessengerKey()->current() : nullptr; }
  static QString bannerText() { return banner() ? banner()->message() : QString(); }
  static QToolButton* viewButton() {
    for (auto* button : banner()->findChildren<QToolButton*>()) {
      if (button->text() == QStringLiteral("View")) return button;
    }
    return nullptr;
  }
  std::shared_ptr<Router> router() const { return app.container->read(goRouterProvider); }

  // Declared before the window, so it outlives it: the window's messenger was given the app's
  // clock.
  NotificationsFixture app;
  QWidget window;
  QWidget* shell;
  Subscription keepRouter;
};

TEST_F(NotificationBannerTest, NoticesThereAtStartNeverPopUpANewOneDoesAndStaysUntilClosed) {
  app.addNotice({.title = "Out of stock: Milk", .kind = NotificationKind::outOfStock});
  start();
  settled();
  EXPECT_EQ(banner(), nullptr);

  raise(lowStock(7, "Tea", 3));
  ASSERT_EVENTUALLY_EQ(bannerText(), QStringLiteral("Low stock: Tea"));
  EXPECT_EQ(banner()->leadingIcon(), QStringLiteral("inventory_2"));
  EXPECT_EQ(banner()->actionLabel(), QStringLiteral("View"));
  EXPECT_EQ(banner()->maxWidth(), 420);
  EXPECT_EQ(banner()->width(), 420);
  app.clock->advance(10min);
  QApplication::processEvents();
  ASSERT_NE(banner(), nullptr) << "it stays past its display time";

  // Only a new notice pops up: an update in place does not, a change of kind does.
  SnackBar* first = banner();
  // Same key and kind, so the row is updated and keeps its id; the banner must stay the very same
  // object.
  raise(lowStock(7, "Tea", 2));
  settled();
  EXPECT_EQ(banner(), first);
  raise({.title = "Out of stock: Tea", .kind = NotificationKind::outOfStock, .dedupeKey = AppNotifier::stockKey(7),
         .route = "/stock?filter=out"});
  ASSERT_EVENTUALLY_EQ(bannerText(), QStringLiteral("Out of stock: Tea"));
  EXPECT_EQ(banner()->leadingIcon(), QStringLiteral("remove_shopping_cart"));

  QToolButton* close = nullptr;
  for (auto* button : banner()->findChildren<QToolButton*>()) {
    if (button->text().isEmpty()) close = button;
  }
  ASSERT_TRUE(close);
  QTest::mouseClick(close, Qt::LeftButton);
  ASSERT_EVENTUALLY(banner() == nullptr);
}

// A notice pops up over the app's window, under a dialog in front: the mandatory update dialog's only button stays
// free.
TEST_F(NotificationBannerTest, ANoticeNeverCoversTheDialogInFront) {
  start();
  auto* dialog = new UpdateDialog(app.container->notifier(updateProvider), app.container.get(), &window);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
  ASSERT_EVENTUALLY(dialog->isVisible() && QApplication::activeModalWidget() == dialog);

  raise(lowStock(7, "Tea", 3));

  ASSERT_EVENTUALLY_EQ(bannerText(), QStringLiteral("Low stock: Tea"));
  EXPECT_EQ(banner()->window(), &window);
  // What the dialog shows at its button's centre and corners is the button, nothing drawn over it.
  QAbstractButton* button = dialog->updateButton();
  const QRect area = button->rect().adjusted(1, 1, -1, -1);
  for (const QPoint& point : {area.center(), area.topLeft(), area.topRight(), area.bottomLeft(), area.bottomRight()}) {
    // childAt gives the deepest visible child at the point, which may be a widget inside the
    // button. It gives null where there is none, and that fails as well.
    QWidget* shown = dialog->childAt(button->mapTo(dialog, point));
    EXPECT_TRUE(shown == button || button->isAncestorOf(shown))
        << "at " << point.x() << "," << point.y() << ": " << (shown ? shown->metaObject()->className() : "nothing");
  }
  dialog->close();
}

TEST_F(NotificationBannerTest, TwoNoticesInOneChangeGiveOneBannerWhoseViewOpensTheCentre) {
  start();
  // Both notices lead to /settings, so landing on the centre shows that the banner follows neither
  // route when it stands for several. Neither is marked read, since View opened the list and not
  // one of them.
  app.addNotices({{.title = "Older", .route = "/settings", .secondsAgo = 5}, {.title = "Newer", .route = "/settings"}});
  ASSERT_EVENTUALLY_EQ(bannerText(), QStringLiteral("Newer (+1 more)"));
  QTest::mouseClick(viewButton(), Qt::LeftButton);
  EXPECT_EQ(router()->location(), QStringLiteral("/notifications"));
  for (const AppNotification& notice : app.stored()) EXPECT_EQ(notice.readAt, std::nullopt) << notice.title.toStdString();
  ASSERT_EVENTUALLY(banner() == nullptr);
}

// View follows the notice's route as far as the member may go. Stock opens as a page on top,
// /settings replaces the current location, and a cashier is sent to the restricted page with
// from=%2Fitems, the escaped form of /items. Without a route it opens the centre and leaves the
// notice unread.
TEST_F(NotificationBannerTest, ViewOpensTheOneNewNoticeForTheMemberAndMarksItRead) {
  const struct {
    const char* name;
    bool canManage;
    std::optional<QString> route;
    QString landsOn;
    bool onTop;
    bool read;
  } cases[] = {
      {"the stock screen over the current one", true, "/stock?filter=low", "/stock?filter=low", true, true},
      {"the items for a cashier, who may not open them", false, "/stock?filter=low", "/restricted?from=%2Fitems", false,
       true},
      {"another route in place of the current one", true, "/settings", "/settings", false, true},
      {"no route: the centre", true, std::nullopt, "/notifications", true, false},
  };
  start();
  int item = 0;
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    router()->go("/billing");
    app.container->notifier(canManageProvider)->set(test.canManage);
    // A fresh title and key for each case make it a new notice, and keep the wait below from
    // matching the banner of the case before.
    raise({.title = QStringLiteral("Notice %1").arg(++item), .kind = NotificationKind::lowStock,
           .dedupeKey = QStringLiteral("case:%1").arg(item), .route = test.route});
    ASSERT_EVENTUALLY_EQ(bannerText(), QStringLiteral("Notice %1").arg(item));
    QTest::mouseClick(viewButton(), Qt::LeftButton);
    EXPECT_EQ(router()->location(), test.landsOn);
    EXPECT_EQ(!router()->fullScreenPages().empty(), test.onTop);
    const std::int64_t id = app.stored().back().id;
    ASSERT_EVENTUALLY(app.stored().back().readAt.has_value() == test.read);
    if (test.read) EXPECT_EQ(app.stored().back().readAt, app.clock->now()) << id;
  }
}

TEST_F(NotificationBannerTest, ANoticeArrivingWhilePopUpsAreOffNeverPopsUpLater) {
  start();
  await(app.container->notifier(notificationPrefsProvider)->setPopups(false));
  raise({.title = "While off", .dedupeKey = "a"});
  // The feed must deliver the notice while pop-ups are still off; without this wait it could
  // arrive after they are back on.
  settled();
  EXPECT_EQ(banner(), nullptr);

  await(app.container->notifier(notificationPrefsProvider)->setPopups(true));
  raise({.title = "While on", .dedupeKey = "b"});
  // The exact title, without a (+1 more), shows that the notice raised while pop-ups were off is
  // not counted in.
  ASSERT_EVENTUALLY_EQ(bannerText(), QStringLiteral("While on"));
}

// Unlike pop-ups turned off, the stock filter does not use up a notice: it stays out of the
// watched list, so it counts as new once the filter lets it through.
TEST_F(NotificationBannerTest, StockNoticesHiddenByTheFilterPopUpOnceStockAlertsAreOnAgain) {
  start();
  await(app.container->notifier(notificationPrefsProvider)->setStockAlerts(false));
  raise({.title = "KOT not printed", .dedupeKey = "waiter-kot:1"});
  ASSERT_EVENTUALLY_EQ(bannerText(), QStringLiteral("KOT not printed"));
  scaffoldMessengerKey()->hideCurrent();
  raise(lowStock(3, "Sugar", 4));
  settled();
  EXPECT_EQ(banner(), nullptr);
  // Only the KOT notice counts here; Sugar is stored but filtered out until stock alerts are back
  // on, when the count becomes 2.
  EXPECT_EQ(app.container->read(unreadNotificationCountProvider), 1);

  await(app.container->notifier(notificationPrefsProvider)->setStockAlerts(true));
  ASSERT_EVENTUALLY_EQ(bannerText(), QStringLiteral("Low stock: Sugar"));
  EXPECT_EQ(app.container->read(unreadNotificationCountProvider), 2);
}

TEST_F(NotificationBannerTest, ATitleFromAnItemNameIsPlainTextInAtMostTwoLines) {
  start();
  // The name runs to 340 characters, too long for two lines, and its tags would turn into bold
  // type if the label took it for rich text.
  const QString name = QStringLiteral("<b>Basmati</b> rice ") + QString(QStringLiteral("extra long name ")).repeated(20);
  raise(lowStock(9, name, 1));
  ASSERT_EVENTUALLY(banner() != nullptr);
  EXPECT_EQ(banner()->message(), QStringLiteral("Low stock: ") + name);
  const QLabel* text = nullptr;
  for (auto* label : banner()->findChildren<QLabel*>()) {
    if (label->text().startsWith(QStringLiteral("Low stock"))) text = label;
  }
  ASSERT_TRUE(text);
  EXPECT_EQ(text->textFormat(), Qt::PlainText);
  EXPECT_TRUE(text->text().startsWith(QStringLiteral("Low stock: <b>Basmati</b>")));
  EXPECT_TRUE(text->text().endsWith(QStringLiteral("\u2026")));
  // One line break at the most means two lines; the height check below also catches a wrap by the
  // label itself, with a pixel to spare.
  EXPECT_LE(text->text().count(QLatin1Char('\n')), 1);
  EXPECT_LE(text->height(), 2 * text->fontMetrics().lineSpacing() + 1);
}

TEST_F(NotificationBannerTest, ANarrowWindowGivesTheBannerTheMessengersOwnWidth) {
  window.resize(560, 700);
  start();
  raise({.title = "Narrow", .dedupeKey = "n"});
  ASSERT_EVENTUALLY(banner() != nullptr);
  // 0 means that the banner sets no limit of its own. At 560 wide it takes the messenger's width,
  // which is more than the 420 used in the 1000 wide window.
  EXPECT_EQ(banner()->maxWidth(), 0);
  EXPECT_GT(banner()->width(), 420);
}

TEST_F(NotificationBannerTest, TheStartScanBringsTheStockNoticesUpToDate) {
  // No item 404 exists, and the test calls no check itself: starting the watchers has to run the
  // scan that drops this notice.
  app.addNotice({.title = "Low stock: Gone", .kind = NotificationKind::lowStock, .dedupeKey = "stock:404"});
  start();
  ASSERT_EVENTUALLY(app.stored().empty());
}

// The maker's site, up before the register that asks it.
struct MakersSite {
  FakeHttpServer server;
  QString address() const {
    QString text = server.baseUrl().toString();
    while (text.endsWith('/')) text.chop(1);
    return text;
  }
};

// MakersSite comes first because bases are built in the order listed: the server must exist before
// address() is called for the arguments of NotificationBannerTest. A member would be built too
// late for that. It is also torn down last, after the container whose client calls it.
class UpdateNoticeWatcherTest : private MakersSite, public NotificationBannerTest {
 protected:
  UpdateNoticeWatcherTest()
      : NotificationBannerTest({updateProvider.overrideWith([](Ref& ref) {
                                 return std::make_shared<UpdateNotifier>(UpdateNotifier::Dependencies{
                                     .http = ref.read(httpClientProvider),
                                     .preferences = ref.read(preferencesProvider),
                                     .runningVersion = "2.3.1"});
                               })},
                               QJsonObject{{"product_site_base_url", address()}}) {}

  // The wait covers the check itself. The watcher's change to the stored notice may follow later,
  // so callers still poll for the result.
  void check(const QByteArray& manifest, int status = 200) {
    server.respond("GET", "/api/version.php", {.status = status, .body = manifest});
    await(app.container->notifier(updateProvider)->checkForUpdate());
  }
  QStringList updateNotices() const {
    QStringList shown;
    for (const AppNotification& notice : app.stored()) {
      if (notice.dedupeKey == QStringLiteral("update")) shown << notice.title + QStringLiteral(" | ") + notice.body.value_or("");
    }
    return shown;
  }
};

TEST_F(UpdateNoticeWatcherTest, TheUpdateCheckRaisesTheNoticeAndAFinishedCheckWithNothingNewerResolvesIt) {
  start();
  const QStringList raised{"Update available: v2.4.0 | You have v2.3.1. Open Settings to update."};
  check(R"({"version": "2.4.0"})");
  ASSERT_EVENTUALLY_EQ(updateNotices(), raised);
  ASSERT_EVENTUALLY_EQ(bannerText(), QStringLiteral("Update available: v2.4.0"));
  EXPECT_EQ(banner()->leadingIcon(), QStringLiteral("system_update_alt"));

  // An HTTP 500 tells nothing about versions, so the notice stays. Only a check that finishes and
  // finds 2.3.1, the version already running, removes it.
  check("", 500);
  settled();
  EXPECT_EQ(updateNotices(), raised) << "a failed check leaves it";
  check(R"({"version": "2.3.1"})");
  ASSERT_EVENTUALLY_EQ(updateNotices(), QStringList());
}

}  // namespace
}  // namespace morvado::testing
