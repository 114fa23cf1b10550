/*
 * Shows the one child screen that fits the saved connection and swaps it when that connection
 * changes. A progress page stands first while start() reads the storage. After that a change runs
 * through setConnection() and store(), which save it, keep it in connection_ and call
 * showScreen(); that compares the key of the state with the key of the shown screen and builds a
 * new one only when they differ. The screens report back through callbacks that carry a QPointer,
 * since the app may be gone when a coroutine resumes.
 */
#include "features/waiter/presentation/waiter_app.h"

#include "core/providers/core_providers.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/apply_theme.h"
#include "core/widgets/circular_progress_indicator.h"
#include "features/waiter/presentation/waiter_approval_screen.h"
#include "features/waiter/presentation/waiter_connect_screen.h"
#include "features/waiter/presentation/waiter_sign_in_screen.h"
#include "features/waiter/presentation/waiter_tables_screen.h"

#include <QGuiApplication>
#include <QPalette>
#include <QVBoxLayout>

namespace morvado {

namespace {

Task<void> keepConnection(QPointer<WaiterApp> app, WaiterConnection connection) {
  if (app) co_await app->setConnection(std::move(connection));
}

// Without a connection there is nothing to attach the waiter to, so a sign-in that ends after
// unpairing is dropped.
Task<void> keepWaiter(QPointer<WaiterApp> app, QString waiter) {
  if (app && app->connection()) co_await app->setConnection(app->connection()->withWaiter(std::move(waiter)));
}

// Qt 6.4 has no colour-scheme query: a dark system palette means a dark system.
bool systemLooksDark() { return QGuiApplication::palette().color(QPalette::Window).lightness() < 128; }

}  // namespace

WaiterApp::WaiterApp(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
  setObjectName(QStringLiteral("waiterApp"));
  setWindowTitle(QStringLiteral("Morvado Waiter"));
  setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
  applyTheme(AppTheme::themeFor(systemLooksDark()), this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  SnackBarMessenger::install(this, container.read(clockProvider));
  showScreen();
  // loading_ is still true when showScreen() runs above, so the progress page stands until the
  // storage has answered.
  spawn(start(this));
}

Task<void> WaiterApp::start(QPointer<WaiterApp> self) {
  if (!self) co_return;
  auto preferences = self->container_.read(preferencesProvider);
  auto secureStorage = self->container_.read(secureStorageProvider);
  std::optional<WaiterConnection> saved = co_await WaiterConnection::load(preferences, secureStorage);
  if (!self) co_return;
  self->connection_ = std::move(saved);
  self->loading_ = false;
  self->showScreen();
}

Task<void> WaiterApp::setConnection(std::optional<WaiterConnection> connection) {
  return store(this, container_.read(preferencesProvider), container_.read(secureStorageProvider),
               std::move(connection));
}

// Static, with its own copies of what it needs, so the save does not depend on the app still being
// there. connection_ changes only after the save, so the next screen appears once the connection
// is stored.
Task<void> WaiterApp::store(QPointer<WaiterApp> self, std::shared_ptr<Preferences> preferences,
                            std::shared_ptr<SecureStorage> secureStorage, std::optional<WaiterConnection> connection) {
  co_await WaiterConnection::save(preferences, secureStorage, connection);
  if (!self) co_return;
  self->connection_ = std::move(connection);
  self->showScreen();
}

// The checks run in the order of the steps, and build() repeats that order: change both together.
// Token "t1" gives "approval:t1", then "sign-in:t1", and with waiter "Ann" "tables:t1|Ann", so a
// new token or waiter gets a fresh screen.
QString WaiterApp::screenKey() const {
  if (loading_) return QStringLiteral("loading");
  if (!connection_) return QStringLiteral("connect");
  if (!approved_.contains(connection_->token)) return QStringLiteral("approval:") + connection_->token;
  if (!connection_->waiter) return QStringLiteral("sign-in:") + connection_->token;
  return QStringLiteral("tables:") + connection_->token + QLatin1Char('|') + *connection_->waiter;
}

void WaiterApp::showScreen() {
  const QString key = screenKey();
  // Nothing the screen depends on has changed: it stays, with whatever was typed into it.
  if (current_ && key == currentKey_) return;
  if (current_) {
    // The old screen may be the one whose callback led here: it goes later.
    current_->hide();
    current_->deleteLater();
  }
  currentKey_ = key;
  current_ = build();
  layout()->addWidget(current_);
  current_->show();
}

QWidget* WaiterApp::build() {
  QPointer<WaiterApp> self(this);
  auto unpair = [self] {
    if (self) spawn(self->setConnection(std::nullopt));
  };
  if (loading_) {
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->addWidget(new CircularProgressIndicator(36, 4, page), 0, Qt::AlignCenter);
    return page;
  }
  if (!connection_) {
    return new WaiterConnectScreen(
        container_,
        [self](WaiterConnection connection) { return keepConnection(self, std::move(connection)); },
        this);
  }
  const WaiterConnection connection = *connection_;
  if (!approved_.contains(connection.token)) {
    return new WaiterApprovalScreen(
        container_, connection,
        [self, token = connection.token] {
          if (!self) return;
          // The approval belongs to the token this screen asked about, and is held in memory only:
          // after a restart the approval screen asks the register again.
          self->approved_.insert(token);
          self->showScreen();
        },
        unpair, this);
  }
  if (!connection.waiter) {
    return new WaiterSignInScreen(
        container_, connection,
        [self](QString waiter) { return keepWaiter(self, std::move(waiter)); },
        unpair, this);
  }
  return new WaiterTablesScreen(
      container_, connection,
      [self] {
        // Drops the waiter but keeps the pairing. The token is still in approved_, so the sign-in
        // screen comes next.
        if (self && self->connection_) spawn(self->setConnection(self->connection_->withWaiter(std::nullopt)));
      },
      unpair, this);
}

}  // namespace morvado
