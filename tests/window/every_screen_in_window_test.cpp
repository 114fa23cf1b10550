// Every screen of the route table and every dialog its buttons open, in the
// register's real window at a shop's screen sizes, in English and Tamil, light
// and dark: each shown text fits its widget (or ends in "…" with the whole
// text in its tool tip), each control lies inside its dialog and each dialog
// inside the window, no form scrolls sideways and no icon shows as its name.
// Every fault is listed at once, with the widget's path and how it was reached.
#include "app/pos_app.h"
#include "core/database/app_database.h"
#include "core/l10n/app_language.h"
#include "core/l10n/app_language_notifier.h"
#include "core/onboarding/spotlight_tour_overlay.h"
#include "core/router/router_view.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/theme_mode_notifier.h"
#include "features/billing/data/billing_controller.h"
#include "features/billing/presentation/billing_routes.h"
#include "features/billing/presentation/qty_entry_dialog.h"
#include "core/widgets/snack_bar.h"
#include "features/dashboard/presentation/shell_layout/shell_layout.h"
#include "features/hardware/data/printer_queue_client.h"
#include "features/notifications/data/notification_kind.h"
#include "features/notifications/presentation/notification_banner.h"
#include "features/settings/presentation/settings_catalog.h"
#include "features/settings/presentation/settings_routes.h"
#include "features/settings/presentation/settings_screen.h"
#include "features/staff/data/staff_repository.h"
#include "features/staff/data/staff_user_role.h"
#include "features/staff/presentation/staff_pin_pad.h"
#include "hardware/fake_printer_queues.h"
#include "support/await_task.h"
#include "support/real_window.h"
#include "support/settle_events.h"
#include "support/visible_widgets.h"
#include "support/clipped_texts.h"
#include "support/wait_until.h"
#include "support/window_faults.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QScreen>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <map>
#include <set>

namespace morvado {
namespace {

using namespace std::chrono_literals;
using testing::await;
using testing::RealWindow;
using testing::settle;

struct Look {
  QSize size;
  AppLanguage language;
  bool dark;
};

void PrintTo(const Look& look, std::ostream* out) {
  *out << look.size.width() << 'x' << look.size.height() << ' ' << look.language.code().toStdString()
       << (look.dark ? " dark" : " light");
}

QByteArray preferencesFor(const Look& look, bool tourDone = true, bool pinLogin = false) {
  return QStringLiteral(R"({"business_type_v1": "retail", "onboarding_welcome_tour_completed": %1, "%2": "%3",
                            "%4": %5, "staff_login_enabled": %6})")
      .arg(tourDone ? "true" : "false", QString::fromLatin1(kAppLanguageKey), look.language.code(),
           QString::fromLatin1(kDarkModeKey), look.dark ? "true" : "false", pinLogin ? "true" : "false")
      .toUtf8();
}

// What the owner can click: a button, or a card or tile that shows the pointing hand.
bool clickable(const QWidget* widget) {
  if (qobject_cast<const QAbstractButton*>(widget) != nullptr) return true;
  return widget->testAttribute(Qt::WA_SetCursor) && widget->cursor().shape() == Qt::PointingHandCursor;
}

// What a clickable is called in a report: its text, else its tool tip, accessible or object name, else the first
// text shown on it.
QString nameOf(const QWidget* widget) {
  QStringList names;
  if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) names << button->text();
  names << widget->toolTip() << widget->accessibleName() << widget->objectName();
  for (const QLabel* label : widget->findChildren<QLabel*>()) names << label->text();
  for (const QString& name : names) {
    if (!name.isEmpty()) return QString(name).replace(QLatin1Char('\n'), QLatin1Char(' '));
  }
  return QString::fromLatin1(widget->metaObject()->className());
}

// The kind of a clickable, so that one of many alike (the edit button of every row) is pressed once.
QString kindOf(const QWidget* widget) {
  return QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char('|') + widget->objectName() +
         QLatin1Char('|') + nameOf(widget);
}

// Clickables whose press cannot be taken back or changes what every later screen shows are left alone: a switch
// or a choice (the language, the register's role, a print mode), signing out, a restore, a reset, starting the tour
// (which walks the pages itself; its first step has a case of its own). "Replay tour" is pressed: the walk goes on
// with the tour it starts.
bool leftAlone(const QWidget* widget) {
  static const QRegularExpression dangerous(
      QStringLiteral("sign out|log out|lock|restore|reset|delete all|erase|quit|exit|switch user|"
                     "close (the )?day|end shift|close shift|(start|take) (the )?tour"),
      QRegularExpression::CaseInsensitiveOption);
  if (const auto* button = qobject_cast<const QAbstractButton*>(widget); button && button->isCheckable()) return true;
  if (widget->inherits("morvado::ChoiceButton") || widget->metaObject()->className() == QByteArray("morvado::OptionTile")) {
    return true;
  }
  for (const QAbstractButton* inside : widget->findChildren<QAbstractButton*>()) {
    if (inside->isCheckable()) return true;  // a tile with its switch
  }
  return dangerous.match(nameOf(widget) + QLatin1Char(' ') + widget->objectName()).hasMatch();
}

class WindowWalk {
 public:
  explicit WindowWalk(RealWindow& window) : window_(window) {}

  // Lets what a press started finish: the database's statements issued so far, background jobs, posted events.
  void quiet() {
    const std::shared_ptr<AppDatabase> db = window_.container().read(appDatabaseProvider);
    for (int round = 0; round < 3; ++round) {
      settle();
      await(db->customSelect(QStringLiteral("SELECT 1")).get());
      await(db->reports().customSelect(QStringLiteral("SELECT 1")).get());
      testing::waitUntil([] { return QThreadPool::globalInstance()->activeThreadCount() == 0; });
      settle();
    }
  }

  // Records the faults of every shown window: the main window and what stands over it.
  void inspect(const QString& where) {
    inspectWindow(&window_.root(), where);
    for (QWidget* shown : openWindows()) inspectWindow(shown, where);
  }

  // Checks and closes, one after the other, the dialogs and menus standing over the main window.
  void closeOpenWindows(const QString& where) {
    if (closing_) return;
    closing_ = true;
    for (int round = 0; round < 8; ++round) {
      const std::vector<QWidget*> shown = openWindows();
      if (shown.empty()) break;
      const QPointer<QWidget> top = shown.back();
      quiet();
      if (!top || !top->isVisible()) continue;
      inspectWindow(top, where + QStringLiteral(" > ") + titleOf(top));
      if (auto* dialog = qobject_cast<QDialog*>(top)) {
        dialog->reject();
      } else {
        top->close();
      }
      settle();
      if (top && top->isVisible()) top->hide();
      settle();
    }
    closing_ = false;
  }

  // Opens `location` (pushed above the shell when it is a full-screen page), checks it, and presses each kind of
  // button on it once, checking and closing what each opens.
  void visit(const QString& location, bool fullScreen) {
    open(location, fullScreen);
    inspect(location);
    pressEachButton(location, fullScreen, window_.page());
    leave(fullScreen);
  }

  // Presses the buttons below `area` (the page, or a part of it such as one settings category).
  void pressEachButton(const QString& location, bool fullScreen, QWidget* area,
                       const std::function<QWidget*()>& areaAgain = {}) {
    std::set<QString> pressed;
    for (int presses = 0; presses < kMostPressesPerPage; ++presses) {
      QWidget* next = nullptr;
      if (area == nullptr) break;
      for (QWidget* widget : area->findChildren<QWidget*>()) {
        if (!widget->isVisible() || !widget->isEnabled() || !clickable(widget) || leftAlone(widget)) continue;
        if (pressed.insert(kindOf(widget)).second) {
          next = widget;
          break;
        }
      }
      if (next == nullptr) break;
      const QString where = location + QStringLiteral(" after \"") + nameOf(next) + QLatin1Char('"');
      press(next, where);
      inspect(where);
      closeOpenWindows(where);
      if (window_.router().location() != location || window_.page() == nullptr) {
        leave(fullScreen);
        open(location, fullScreen);
      }
      if (areaAgain) {
        area = areaAgain();
      } else {
        area = window_.page();
      }
    }
  }

  void open(const QString& location, bool fullScreen) {
    if (fullScreen) {
      window_.router().push(location);
    } else {
      window_.router().go(location);
    }
    testing::waitUntil([&] { return window_.page() != nullptr && window_.page()->isVisible(); });
    quiet();
  }

  void leave(bool fullScreen) {
    closeOpenWindows(QStringLiteral("leaving"));
    if (!fullScreen) return;
    while (!window_.router().fullScreenPages().empty() && window_.router().pop()) settle();
    quiet();
  }

  // A press of the mouse on the button, as the owner clicks it. A dialog run in a loop of its own (exec) is
  // checked and closed from inside that loop.
  void press(QWidget* clicked, const QString& where) {
    QTimer closer;
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, [&] {
      if (!openWindows().empty()) closeOpenWindows(where);
    });
    closer.start();
    QTest::mouseClick(clicked, Qt::LeftButton, {}, clicked->rect().center());
    closer.stop();
    quiet();
  }

  void record(const QString& where, const QString& fault) {
    if (!seen_.insert(fault).second) return;
    const QString listed = fault + QStringLiteral("\n      (") + where + QLatin1Char(')');
    faults_.push_back(listed);
  }

  const std::vector<QString>& faults() const { return faults_; }

 private:
  static constexpr int kMostPressesPerPage = 40;

  std::vector<QWidget*> openWindows() const {
    std::vector<QWidget*> shown;
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top == &window_.root() || !top->isVisible() || top->inherits("QTipLabel")) continue;
      shown.push_back(top);
    }
    return shown;
  }

  static QString titleOf(const QWidget* top) {
    const QString title = top->windowTitle().isEmpty() ? top->objectName() : top->windowTitle();
    return QString::fromLatin1(top->metaObject()->className()) + (title.isEmpty() ? QString() : QLatin1Char(' ') + title);
  }

  void inspectWindow(QWidget* top, const QString& where) {
    // A menu's entries are no widgets; Qt's own file dialog shows the test's folder.
    if (qobject_cast<QMenu*>(top) != nullptr || qobject_cast<QFileDialog*>(top) != nullptr) return;
    for (const QString& fault : testing::windowFaults(top)) {
      if (!fault.contains(QStringLiteral("QFileDialog"))) record(where, fault);
    }
    const QSize screen = window_.root().screen()->availableGeometry().size();
    if (top == &window_.root()) {
      if (top->width() > screen.width() || top->height() > screen.height()) {
        record(where, QStringLiteral("the window is %1x%2, larger than its %3x%4 screen")
                          .arg(top->width())
                          .arg(top->height())
                          .arg(screen.width())
                          .arg(screen.height()));
      }
      return;
    }
    const QSize room = window_.root().size();
    if (top->width() > room.width() || top->height() > room.height()) {
      record(where, QStringLiteral("%1 is %2x%3, larger than the %4x%5 window")
                        .arg(titleOf(top))
                        .arg(top->width())
                        .arg(top->height())
                        .arg(room.width())
                        .arg(room.height()));
    }
  }

  RealWindow& window_;
  bool closing_ = false;
  std::set<QString> seen_;
  std::vector<QString> faults_;
};

void reportFaults(const WindowWalk& walk) {
  QString listed;
  for (const QString& fault : walk.faults()) listed += QStringLiteral("  ") + fault + QLatin1Char('\n');
  EXPECT_TRUE(walk.faults().empty()) << walk.faults().size() << " faults:\n" << listed.toStdString();
}

class EveryScreenInWindow : public ::testing::TestWithParam<Look> {
 protected:
  // The shop as it stands after a morning: the sample catalogue, a weighed item, two bills, one line in the cart.
  static void openTheShop(RealWindow& window) {
    const Item rice = window.addItem(QStringLiteral("Basmati Rice"), 120, QStringLiteral("KGS"), kRiceCode);
    const Item soap = window.addItem(QStringLiteral("Soap"), 40);
    const std::shared_ptr<BillingController> cart = window.container().notifier(billingControllerProvider);
    for (int bill = 0; bill < 2; ++bill) {
      cart->addItem(soap, 2);
      cart->addItem(rice, 0.5);
      ASSERT_TRUE(await(cart->checkoutAndPrint(QStringLiteral("Cash"))).has_value());
    }
    cart->addItem(soap, 1);
  }

  static constexpr char kRiceCode[] = "2000000000017";
};

TEST_P(EveryScreenInWindow, EveryScreenAndTheDialogsItsButtonsOpenFitTheWindow) {
  // The shop's receipt printer, a queue of the system's printing.
  auto queues = std::make_shared<testing::FakePrinterQueues>(QStringList{QStringLiteral("TVS RP3160 Gold")});
  RealWindow window(GetParam().size, preferencesFor(GetParam()),
                    {printerQueueClientProvider.overrideWithValue(std::static_pointer_cast<PrinterQueueClient>(queues))});
  ASSERT_TRUE(window.ready());
  openTheShop(window);
  WindowWalk walk(window);

  const Router& router = window.router();
  for (const Route& route : router.shellRoute()->routes) {
    if (route.path == settingsLocation()) continue;  // walked by category below
    walk.visit(QString(route.path).replace(QRegularExpression(QStringLiteral(":[a-zA-Z]+")), QStringLiteral("1")),
               false);
  }
  for (const Route& route : router.fullScreenRoutes()) {
    walk.visit(QString(route.path).replace(QRegularExpression(QStringLiteral(":[a-zA-Z]+")), QStringLiteral("1")),
               true);
  }

  // Settings, one category at a time, with the buttons of its sections.
  walk.open(settingsLocation(), false);
  for (const SettingsCategoryEntry& category : settingsCategories()) {
    auto* hub = window.pageAs<SettingsScreen>();
    ASSERT_NE(hub, nullptr);
    hub->selectCategory(category.number);
    walk.quiet();
    const QString where = QStringLiteral("/settings, ") + category.titleKey;
    walk.inspect(where);
    walk.pressEachButton(settingsLocation(), false, hub->contentScroll()->widget(), [&]() -> QWidget* {
      auto* again = window.pageAs<SettingsScreen>();
      if (again == nullptr) return nullptr;
      if (again->selectedCategory() != category.number) again->selectCategory(category.number);
      return again->contentScroll()->widget();
    });
  }

  // The weight dialog as a scanned weighed item opens it, and after a scan typed into it. "Replay tour" left the
  // tour over the register; the owner skips it first.
  walk.open(billingLocation(), false);
  auto* shell = dynamic_cast<ShellLayout*>(qobject_cast<PosApp*>(window.root().bootstrap()->current())->routerView()->shellFrame());
  ASSERT_NE(shell, nullptr);
  if (shell->tourActive()) shell->tourOverlay()->skipButton()->click();
  walk.quiet();
  window.scan(QString::fromLatin1(kRiceCode));
  QPointer<QtyEntryDialog> weight;
  ASSERT_EVENTUALLY((weight = testing::visibleDialog<QtyEntryDialog>()) != nullptr);
  walk.quiet();
  walk.inspect(QStringLiteral("/billing, the weight dialog"));
  window.scan(QStringLiteral("40123"));
  walk.quiet();
  walk.inspect(QStringLiteral("/billing, the weight dialog after a scan"));
  walk.closeOpenWindows(QStringLiteral("/billing, the weight dialog"));

  // A message in the snack bar, and the page once it has gone: it takes its whole place again.
  showAppSnackBar(QStringLiteral("Saved"), kSnackBarGreen);
  walk.quiet();
  walk.inspect(QStringLiteral("/billing with a message"));
  const QRect page = window.page()->geometry();
  window.clock().advance(10s);
  ASSERT_EVENTUALLY(!testing::showsText(&window.root(), QStringLiteral("Saved")));
  walk.quiet();
  if (window.page()->geometry() != page) {
    walk.record(QStringLiteral("/billing after a message"),
                QStringLiteral("the page does not take back the snack bar's place"));
  }

  // The banner of a new notice: its icon and title first, "View" after them.
  showNotificationBanner(window.container(), window.page(),
                         {AppNotification{.id = 1,
                                          .kind = notificationKindStorage(NotificationKind::lowStock),
                                          .title = QStringLiteral("Low stock: Basmati Rice 5 kg"),
                                          .route = QStringLiteral("/stock/low")}});
  walk.quiet();
  walk.inspect(QStringLiteral("/billing with a notification's banner"));
  for (SnackBar* bar : window.root().findChildren<SnackBar*>()) {
    if (!bar->isVisible()) continue;
    const QAbstractButton* view = testing::visibleButton(bar, QStringLiteral("View"));
    const QLabel* title = nullptr;
    for (const QLabel* label : bar->findChildren<QLabel*>()) {
      if (label->isVisible() && label->text().startsWith(QStringLiteral("Low stock"))) title = label;
    }
    if (view == nullptr || title == nullptr || view->geometry().left() < title->geometry().right()) {
      walk.record(QStringLiteral("/billing with a notification's banner"),
                  QStringLiteral("the banner's \"View\" does not stand after its title"));
    }
  }
  reportFaults(walk);
}

// A restaurant's register, with its table and kitchen buttons beside the bill's title.
TEST_P(EveryScreenInWindow, TheRestaurantRegisterFitsTheWindow) {
  QByteArray preferences = preferencesFor(GetParam());
  preferences.replace("\"retail\"", "\"restaurant\"");
  RealWindow window(GetParam().size, preferences);
  ASSERT_TRUE(window.ready());
  window.container().notifier(billingControllerProvider)->addItem(window.addItem(QStringLiteral("Masala Dosa"), 90), 2);
  WindowWalk walk(window);
  walk.open(billingLocation(), false);
  walk.inspect(QStringLiteral("/billing of a restaurant"));
  reportFaults(walk);
}

// The first step of the welcome tour: its card beside the rail, the rail dimmed with the rest.
TEST_P(EveryScreenInWindow, TheTourCardFitsTheWindow) {
  RealWindow window(GetParam().size, preferencesFor(GetParam(), false));
  ASSERT_TRUE(window.ready());
  auto* app = qobject_cast<PosApp*>(window.root().bootstrap()->current());
  auto* shell = dynamic_cast<ShellLayout*>(app->routerView()->shellFrame());
  ASSERT_NE(shell, nullptr);
  ASSERT_EVENTUALLY(shell->tourActive() && shell->tourOverlay()->isVisible());
  WindowWalk walk(window);
  walk.quiet();
  walk.inspect(QStringLiteral("the tour's first step"));
  // Nothing stands over the dimming: the rail is dimmed with the page, and the card is not under it.
  const QWidget* overlay = shell->tourOverlay();
  const QObjectList& siblings = overlay->parentWidget()->children();
  for (qsizetype i = siblings.indexOf(overlay) + 1; i < siblings.size(); ++i) {
    const auto* above = qobject_cast<const QWidget*>(siblings.at(i));
    if (above != nullptr && above->isVisible() && above->geometry().intersects(overlay->geometry())) {
      walk.record(QStringLiteral("the tour's first step"),
                  testing::widgetPath(above, &window.root()) + QStringLiteral(" stands over the tour's dimming"));
    }
  }
  reportFaults(walk);
}

// The PIN pad that covers the register while staff sign in, with its "Clock in / out" in reach.
TEST_P(EveryScreenInWindow, ThePinPadFitsTheWindow) {
  RealWindow window(GetParam().size, preferencesFor(GetParam(), true, true));
  await(window.container().read(staffRepositoryProvider)
            ->add({.name = QStringLiteral("Asha"), .pin = QStringLiteral("1111"), .role = StaffUserRole::owner}));
  StaffPinPad* pad = nullptr;
  ASSERT_EVENTUALLY((pad = testing::visibleWidget<StaffPinPad>(&window.root())) != nullptr);
  WindowWalk walk(window);
  walk.quiet();
  QAbstractButton* clock = testing::visibleButton(&window.root(), QStringLiteral("Clock in / out"));
  ASSERT_NE(clock, nullptr);
  walk.inspect(QStringLiteral("the PIN pad"));
  reportFaults(walk);
}

std::string lookName(const ::testing::TestParamInfo<Look>&) { return "Each"; }

// One suite per look, so that they run side by side.
#define MORVADO_LOOK(name, width, height, language, dark)                                                   \
  INSTANTIATE_TEST_SUITE_P(name, EveryScreenInWindow,                                                    \
                           ::testing::Values(Look{QSize(width, height), AppLanguage::language, dark}), lookName)
MORVADO_LOOK(English1366x768Light, 1366, 768, en, false);
MORVADO_LOOK(English1366x768Dark, 1366, 768, en, true);
MORVADO_LOOK(English1024x600Light, 1024, 600, en, false);
MORVADO_LOOK(English1024x600Dark, 1024, 600, en, true);
MORVADO_LOOK(Tamil1366x768Light, 1366, 768, ta, false);
MORVADO_LOOK(Tamil1366x768Dark, 1366, 768, ta, true);
MORVADO_LOOK(Tamil1024x600Light, 1024, 600, ta, false);
MORVADO_LOOK(Tamil1024x600Dark, 1024, 600, ta, true);
#undef MORVADO_LOOK

}  // namespace
}  // namespace morvado
