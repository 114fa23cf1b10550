/*
 * Brings up the whole app on a temporary folder and a fake clock, then drives it with
 * window-system events. The constructor prepares the screen, the preferences file and the
 * overrides before it builds the root, then waits for a visible page. Navigation goes through the
 * app's own router and waits for the page, while keys go to whichever window has the focus. Time
 * between keys passes on the fake clock alone, so typing and scanning differ only in how far it is
 * advanced.
 */
#include "support/real_window.h"

#include "app/app_router.h"
#include "app/pos_app.h"
#include "core/database/app_database.h"
#include "core/database/generated/categories_table.h"
#include "core/providers/core_providers.h"
#include "features/waiter/data/waiter_mode.h"
#include "support/await_task.h"
#include "support/settle_events.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <QJsonArray>
#include <QJsonObject>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qwindowsysteminterface.h>

#include <chrono>
#include <cstdlib>

namespace morvado::testing {

namespace {

using namespace std::chrono_literals;

// Null while the bootstrap shows something other than a PosApp, so callers test the result before
// using it.
PosApp* registerOf(AppRoot& root) { return qobject_cast<PosApp*>(root.bootstrap()->current()); }

// The headless platform's one screen made the shop's screen: a dialog takes at most two thirds of its screen and is
// kept on it, so on the platform's own 800 x 600 every dialog would be smaller and placed otherwise than at the shop.
void useScreenOfSize(QSize size) {
  QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
  if (native == nullptr || QGuiApplication::platformName() != QStringLiteral("offscreen")) return;
  using Read = QJsonObject (*)(QPlatformNativeInterface*);
  using Write = void (*)(const QJsonObject&, QPlatformNativeInterface*);
  // The platform hands out these functions by name as untyped pointers, so the two aliases above
  // must match their real signatures.
  auto read = reinterpret_cast<Read>(native->nativeResourceForIntegration("configuration"));
  auto write = reinterpret_cast<Write>(native->nativeResourceForIntegration("setConfiguration"));
  if (read == nullptr || write == nullptr) return;
  QJsonObject configuration = read(native);
  const QJsonArray screens = configuration.value(QStringLiteral("screens")).toArray();
  // The first screen's object is changed rather than built anew, so its other entries survive.
  // Writing back a list of one drops further screens.
  QJsonObject screen = screens.isEmpty() ? QJsonObject() : screens.first().toObject();
  screen.insert(QStringLiteral("x"), 0);
  screen.insert(QStringLiteral("y"), 0);
  screen.insert(QStringLiteral("width"), size.width());
  screen.insert(QStringLiteral("height"), size.height());
  configuration.insert(QStringLiteral("screens"), QJsonArray{screen});
  write(configuration, native);
}

}  // namespace

RealWindow::RealWindow(QSize size, const QByteArray& preferences, std::vector<ProviderOverride> overrides) {
  // The mode is reached without an app instance, so a value set by an earlier test could still
  // stand.
  WaiterMode::active().set(false);
  useScreenOfSize(size);
  QFile file(folder_.preferencesFile());
  file.open(QIODevice::WriteOnly);
  file.write(preferences);
  // Closed before the root is built, so the preferences are written out when the app starts.
  file.close();
  std::vector<ProviderOverride> all = folder_.overrides();
  all.push_back(clockProvider.overrideWithValue(clock_));
  for (auto& override : overrides) all.push_back(std::move(override));
  root_ = std::make_unique<AppRoot>(std::move(all));
  root_->setGeometry(QRect(QPoint(0, 0), size));
  root_->show();
  root_->activateWindow();
  // A wait that runs out does not throw; it leaves ready_ false for the test to check.
  ready_ = waitUntil([this] {
    PosApp* app = registerOf(*root_);
    QWidget* shown = app && app->routerView() ? app->routerView()->currentPage() : nullptr;
    return shown && shown->isVisible();
  });
}

RealWindow::~RealWindow() {
  // Dialogs still open go with the register that opened them.
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window != root_.get() && window->isVisible()) window->close();
  }
  // Lets the closed windows' events be handled while the root still exists; the second call does
  // the same for what its destruction leaves.
  settle();
  root_.reset();
  settle();
}

// The category is stored first because the item needs its id: "Milk" goes into "Milk shelf". The
// item is read back by id, so the result holds what the database stored, including columns not set
// here.
Item RealWindow::addItem(const QString& name, double price, const QString& sellUnit, const QString& code) {
  const std::shared_ptr<AppDatabase> db = container().read(appDatabaseProvider);
  const std::int64_t category = await(db->insert(db->categories(), CategoriesCompanion::insert(name + " shelf")));
  ItemsCompanion row = ItemsCompanion::insert(name, category, price);
  row.sellUnit = sellUnit;
  row.stockQty = 50;
  // An empty code leaves the column unset instead of storing an empty text.
  if (!code.isEmpty()) row.code = code;
  const std::int64_t id = await(db->insert(db->items(), std::move(row)));
  return await(db->select(db->items()).where(db->items().id.equals(id)).getSingle());
}

Router& RealWindow::router() { return *container().read(goRouterProvider); }

QWidget* RealWindow::page() const {
  PosApp* app = registerOf(*root_);
  return app && app->routerView() ? app->routerView()->currentPage() : nullptr;
}

void RealWindow::go(const QString& location) {
  router().go(location);
  // Both are checked, as the location alone does not tell that its page is on screen.
  waitUntil([&] { return router().location() == location && page() && page()->isVisible(); });
  settle();
}

void RealWindow::push(const QString& location) {
  router().push(location);
  waitUntil([&] { return router().location() == location && page() && page()->isVisible(); });
  settle();
}

QWindow* RealWindow::focusWindow() const { return QGuiApplication::focusWindow(); }

void RealWindow::typeKey(int key, Qt::KeyboardModifiers modifiers) {
  // Sent to the window, not to a widget, so Qt itself passes the key to the focused widget.
  if (QWindow* window = focusWindow()) QTest::keyClick(window, static_cast<Qt::Key>(key), modifiers);
}

void RealWindow::typeByHand(const QString& text) {
  for (const QChar key : text) {
    clock_->advance(150ms);
    // For digits and capital letters the character code equals the Qt::Key value: '8' is 0x38, as
    // is Qt::Key_8.
    typeKey(key.unicode());
  }
  // Enter keeps the same distance as the other keys: "12" takes 3 x 150 = 450 ms in all.
  clock_->advance(150ms);
  typeKey(Qt::Key_Return);
}

void RealWindow::scan(const QString& code) {
  // The first key comes long after whatever the person did before.
  clock_->advance(2s);
  for (const QChar key : code) {
    typeKey(key.unicode());
    // Advancing after each key puts Enter 10 ms behind the last one: 13 digits take 130 ms from
    // the first key to Enter.
    clock_->advance(10ms);
  }
  typeKey(Qt::Key_Return);
}

void RealWindow::turnWheel(QWidget* over, int notches) {
  QWidget* window = over->window();
  // The event is addressed to the window, so the widget's middle is given in window coordinates
  // and Qt finds the widget under it.
  const QPoint inWindow = over->mapTo(window, over->rect().center());
  for (int notch = 0; notch < std::abs(notches); ++notch) {
    QWindowSystemInterface::handleWheelEvent(window->windowHandle(), QPointF(inWindow),
                                             QPointF(window->mapToGlobal(inWindow)), QPoint(),
                                             QPoint(0, notches < 0 ? -120 : 120));
    // Delivers each notch before the next is queued, so -3 arrives as three turns of -120, each
    // meeting the page as the last one left it.
    QWindowSystemInterface::flushWindowSystemEvents();
  }
}

// GoogleTest allows only letters, digits and underscores in these names, hence the plain "x".
std::string windowSizeName(const ::testing::TestParamInfo<QSize>& info) {
  return "At" + std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
}

}  // namespace morvado::testing
