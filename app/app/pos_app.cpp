/*
 * Puts the register's pages on screen inside the staff lock and keeps look, language and router in
 * step with their providers. Theme and language are applied once by hand and then again from
 * listeners on each change. The router listener is registered last with a true flag, so it also
 * delivers the present router and showRouter() makes the first view.
 */
#include "app/pos_app.h"

#include "app/app_router.h"
#include "core/l10n/app_language.h"
#include "core/onboarding/onboarding_notifier.h"
#include "core/l10n/app_language_notifier.h"
#include "core/providers/core_providers.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/apply_theme.h"
#include "core/widgets/copyable_app_scope.h"
#include "core/widgets/number_field_scan_guard.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_mode_notifier.h"
#include "features/staff/presentation/staff_lock_gate.h"

#include <QLocale>
#include <QVBoxLayout>

namespace morvado {

namespace {

const ShotRegistration kShellShot{"shell", [](ProviderContainer& container) -> QWidget* {
                                    // Marks the welcome tour as completed before the app is built,
                                    // so the shell is shot as a user past the tour sees it.
                                    spawn(container.notifier(onboardingProvider)->markWelcomeTourCompleted());
                                    return new PosApp(container);
                                  }};

}  // namespace

PosApp::PosApp(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  new CopyableAppScope(this);
  SnackBarMessenger::install(this, container_.read(clockProvider));
  new NumberFieldScanGuard(container_.read(clockProvider), this);

  // Applied before the router view is made, so the pages are created under the chosen look and
  // locale.
  applyLook(container_.read(themeModeProvider));
  applyLanguage();
  keepUntilDestroyed(this, container_.listen(themeModeProvider, [this](bool dark) { applyLook(dark); }));
  keepUntilDestroyed(this, container_.listen(appLanguageProvider, [this](AppLanguage) { applyLanguage(); }));
  // The router lives while the app listens to it; a new one means a new view.
  keepUntilDestroyed(this, container_.listen(goRouterProvider,
                                             [this](const std::shared_ptr<Router>& router) { showRouter(router); }, true));
}

void PosApp::showRouter(const std::shared_ptr<Router>& router) {
  // The old gate goes before its successor is made, so two never share the layout. On the first
  // call gate_ is null and the delete does nothing.
  delete gate_;
  view_ = new RouterView(router);
  gate_ = new StaffLockGate(container_, view_, this);
  // Only the gate enters the layout; the view was handed to it above and is reached through it.
  layout()->addWidget(gate_);
}

void PosApp::applyLook(bool dark) { applyTheme(AppTheme::themeFor(dark)); }

// The chosen language's locale, whatever the system's is.
void PosApp::applyLanguage() { QLocale::setDefault(container_.read(appLanguageProvider).locale()); }

}  // namespace morvado
