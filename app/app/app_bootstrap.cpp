/*
 * Decides which start-up screen this widget shows and swaps it as start-up moves on. The init
 * coroutine, the choice coroutine and the waiter mode listener report through update(), which
 * stores a whole BootstrapState, maps it to a screen and replaces the child widget when that
 * screen differs. The coroutines are static and hold a QPointer instead of this, because the
 * widget can be deleted while they are suspended. They must check it after a wait before they
 * touch the widget or the container.
 */
#include "app/app_bootstrap.h"

#include "features/inventory/presentation/business_type_picker_screen.h"
#include "app/pos_app.h"
#include "app/splash_screen.h"
#include "app/startup_error_screen.h"
#include "core/database/app_database.h"
#include "core/logging/app_log.h"
#include "core/logging/error_text.h"
#include "core/providers/core_providers.h"
#include "core/utils/time_limit.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/apply_theme.h"
#include "features/inventory/data/db_seeder.h"
#include "features/inventory/data/item_sample_images.h"
#include "features/waiter/data/waiter_mode.h"
#include "features/waiter/presentation/waiter_app.h"

#include <QDir>
#include <QFileInfo>
#include <QVBoxLayout>

#include <chrono>

namespace morvado {

namespace {

using namespace std::chrono_literals;

constexpr auto kBackfillLimit = 20s;

// False when the documents folder holds no database file (or is not there yet);
// a folder that cannot serve is left to the database's open, which says why.
bool databaseFileMayExist(const AppPaths& paths) {
  // An unset folder counts as "may exist", so start-up goes on to open the database instead of
  // taking this for a first run. A path that is there but is not a folder is treated the same way
  // below.
  if (paths.documentsDir.isEmpty()) return true;
  const QFileInfo documents(paths.documentsDir);
  if (!documents.exists()) return false;
  if (!documents.isDir()) return true;
  return QFileInfo::exists(QDir(paths.documentsDir).filePath(QString::fromLatin1(kDatabaseFileName)));
}

}  // namespace

AppBootstrap::AppBootstrap(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // Built directly, not through update(): shownScreen_ already starts as splash, and a default
  // state maps to splash too.
  current_ = build(Screen::splash);
  layout->addWidget(current_);
  // Listening starts before init(), so a mode change made while start-up is suspended still
  // reaches this widget.
  waiterMode_ = WaiterMode::active().addListener([this](bool active) { onWaiterModeChanged(active); });
  init();
}

void AppBootstrap::init() { spawn(runInit(QPointer<AppBootstrap>(this), &container_)); }

Task<void> AppBootstrap::backfillWithinLimit(ProviderContainer* container) {
  Task<void> backfill = ItemSampleImages::backfillSampleItems(container->read(appDatabaseProvider),
                                                              container->read(itemImageStorageProvider));
  // The limit is measured on the provided clock. Running out of time is only logged, so slow
  // pictures delay the register by 20 seconds at most and do not stop it from opening.
  Task<bool> waiting = completesWithin(std::move(backfill), container->read(clockProvider), kBackfillLimit);
  const bool finished = co_await std::move(waiting);
  if (!finished) AppLog::w(QStringLiteral("[Bootstrap] Sample image backfill timed out"));
}

// The order of the checks is fixed: waiter phone, first run, seeding, pictures.
// The container goes with the bootstrap, so each step first checks it is still there.
Task<void> AppBootstrap::runInit(QPointer<AppBootstrap> self, ProviderContainer* container) {
  try {
    const bool waiter = co_await WaiterMode::load(container->read(preferencesProvider));
    if (!self) co_return;
    if (waiter) {
      // Fields go in the order ready, needsBusinessType, waiterMode, error. This path ends before
      // the database provider is read.
      self->update({false, self->state_.needsBusinessType, true, std::nullopt});
      co_return;
    }
    const std::optional<BusinessType> kind = co_await container->read(businessTypeServiceProvider)->get();
    if (!self) co_return;
    // A first run makes no database before the choice: a device that joins as a waiter phone keeps none.
    if (!kind && !databaseFileMayExist(container->read(appPathsProvider))) {
      self->update({false, true, false, std::nullopt});
      co_return;
    }
    const DbSeeder seeder(container->read(appDatabaseProvider));
    const bool empty = co_await seeder.isInventoryEmpty();
    if (!self) co_return;
    // A database file can exist without a stored kind. If it holds no items the picker is shown;
    // if it holds some, start-up goes on without asking.
    if (empty && !kind) {
      self->update({false, true, false, std::nullopt});
      co_return;
    }
    // With a stored kind, seed() is called whether or not the inventory was empty. Without one,
    // getting this far means there are items, and they stay as they are.
    if (kind) co_await seeder.seed(*kind);
    if (!self) co_return;
    co_await backfillWithinLimit(container);
    // waiterMode is taken from the current state, not set to false, because the listener may have
    // turned it on during the waits above. {ready, waiterMode} both true still shows the waiter
    // app.
    if (self) self->update({true, false, self->state_.waiterMode, std::nullopt});
  } catch (...) {
    AppLog::e(QStringLiteral("[Bootstrap] Fatal init error"), std::current_exception(), StackTrace::current());
    if (self) self->update({false, false, false, errorText(std::current_exception())});
  }
}

void AppBootstrap::onBusinessTypeSelected(BusinessType type) {
  // A second tap while the first choice is stored and seeded does nothing.
  if (choosing_) return;
  choosing_ = true;
  spawn(runChoice(QPointer<AppBootstrap>(this), &container_, type));
}

Task<void> AppBootstrap::runChoice(QPointer<AppBootstrap> self, ProviderContainer* container, BusinessType type) {
  try {
    co_await container->read(businessTypeServiceProvider)->set(type);
    if (!self) co_return;
    // Clears needsBusinessType once the choice is stored, which replaces the picker with the
    // splash while the seeding runs.
    self->update({false, false, self->state_.waiterMode, std::nullopt});
    const DbSeeder seeder(container->read(appDatabaseProvider));
    co_await seeder.seed(type);
    if (!self) co_return;
    co_await backfillWithinLimit(container);
    if (self) self->update({true, false, self->state_.waiterMode, std::nullopt});
  } catch (...) {
    AppLog::e(QStringLiteral("[Bootstrap] Business type seed failed"), std::current_exception(), StackTrace::current());
    if (self) self->update({false, false, false, errorText(std::current_exception())});
  }
  // Reached after success and after a caught error alike. The early returns above skip it only
  // when the widget, and the flag with it, is gone.
  if (self) self->choosing_ = false;
}

void AppBootstrap::onWaiterModeChanged(bool active) {
  // Drops the notice when runInit has already put the same mode into the state; otherwise
  // switching off would start a second init.
  if (active == state_.waiterMode) return;
  BootstrapState next = state_;
  next.waiterMode = active;
  next.ready = false;
  update(next);
  // Leaving waiter mode repeats the whole start-up, since the waiter path returned before the
  // kind, the seeding and the pictures were looked at. Entering it needs no init: waiterMode alone
  // selects the screen.
  if (!active) init();
}

// The order is the precedence, since several fields can be set at once. An error beats the rest,
// and waiterMode with needsBusinessType gives the waiter app, not the picker.
AppBootstrap::Screen AppBootstrap::screenFor(const BootstrapState& state) const {
  if (state.error) return Screen::startupError;
  if (state.waiterMode) return Screen::waiterApp;
  if (state.needsBusinessType) return Screen::businessTypePicker;
  if (state.ready) return Screen::register_;
  return Screen::splash;
}

void AppBootstrap::update(BootstrapState next) {
  state_ = std::move(next);
  const Screen screen = screenFor(state_);
  // Keeps the live widget when the screen stays the same, so its contents are not lost. current_
  // is a QPointer and turns null if the child was deleted elsewhere, in which case the screen is
  // built again.
  if (screen == shownScreen_ && current_) return;
  // The old screen may be the one whose button led here: it goes later.
  if (current_) {
    current_->hide();
    current_->deleteLater();
  }
  shownScreen_ = screen;
  current_ = build(screen);
  layout()->addWidget(current_);
}

QWidget* AppBootstrap::build(Screen screen) {
  switch (screen) {
    case Screen::startupError: return new StartupErrorScreen(state_.error.value_or(QString()), {}, this);
    case Screen::waiterApp: return new WaiterApp(container_, this);
    case Screen::businessTypePicker: {
      // The waiter callback below captures this copy and not the widget, so storing the mode does
      // not depend on the picker or the bootstrap.
      auto preferences = container_.read(preferencesProvider);
      auto* picker = new BusinessTypePickerScreen(
          {[this](BusinessType type) { onBusinessTypeSelected(type); }, {},
           [preferences] { spawn(WaiterMode::set(preferences, true)); }},
          this);
      // The register's look is applied only when it opens; the picker comes before it.
      applyTheme(AppTheme::lightTheme(), picker);
      return picker;
    }
    case Screen::register_: return new PosApp(container_, this);
    case Screen::splash: return new SplashScreen(this);
  }
  return nullptr;
}

}  // namespace morvado
