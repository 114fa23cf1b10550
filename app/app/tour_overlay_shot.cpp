// The welcome tour over the register, for build/tools/shot: the first start
// on a wide window, walked on with Next to the step asked for.
#include "app/pos_app.h"
#include "core/providers/core_providers.h"
#include "core/utils/clock.h"
#include "core/widgets/shot_registry.h"
#include "features/dashboard/presentation/shell_layout/shell_layout.h"

#include <QPointer>

#include <chrono>
#include <stdexcept>

namespace morvado {

namespace {

using namespace std::chrono_literals;

constexpr auto kPollEvery = 10ms;
constexpr int kTourFromWidth = 720;

ShellLayout* shellOf(PosApp* app) {
  return app && app->routerView() ? dynamic_cast<ShellLayout*>(app->routerView()->shellFrame()) : nullptr;
}

// Done once step `step` (from 1) shows its card; a step whose control is not
// on this register is passed over by the tour, and then cannot be drawn.
Task<void> walkTourTo(QPointer<PosApp> app, int step, std::shared_ptr<Clock> clock) {
  // A compact window never shows the tour: the register is drawn as it is.
  if (app && app->width() < kTourFromWidth) co_return;
  const int wanted = step - 1;
  for (;;) {
    if (!app) throw std::runtime_error("the register closed before the tour showed");
    ShellLayout* shell = shellOf(app.data());
    if (shell && shell->tourActive()) {
      const auto& steps = shell->tourSteps();
      if (wanted >= static_cast<int>(steps.size())) {
        throw std::runtime_error(QStringLiteral("the tour has %1 steps").arg(steps.size()).toStdString());
      }
      if (shell->tourStepIndex() > wanted) {
        throw std::runtime_error(QStringLiteral("step %1 (%2) has no control to highlight on this register")
                                     .arg(step)
                                     .arg(steps.at(wanted).shownTitle())
                                     .toStdString());
      }
      if (shell->tourOverlay()->isVisible()) {
        if (shell->tourStepIndex() == wanted) co_return;
        shell->tourOverlay()->nextButton()->click();
      }
    }
    co_await clock->delay(kPollEvery);
  }
}

const ShotRegistration kTourShot{"tour-overlay", [](ProviderContainer& container, const ShotOptions& options) {
                                   auto* app = new PosApp(container);
                                   return ShotSubject{app, [app = QPointer<PosApp>(app), step = options.step,
                                                            clock = container.read(clockProvider)] {
                                                        return walkTourTo(app, step, clock);
                                                      }};
                                 }};

}  // namespace

}  // namespace morvado
