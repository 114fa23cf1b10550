/*
 * Builds the settings row that starts the app tour again. The button spawns replay(), which works
 * through the onboarding notifier and then tells the user where to look. The coroutine holds the
 * section only by QPointer, so the tour is requested even when the section is gone by then.
 */
#include "features/settings/presentation/app_tour_section.h"

#include "core/onboarding/onboarding_notifier.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/theme_roles.h"
#include "core/widgets/settings_tiles.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace morvado {

AppTourSection::AppTourSection(ProviderContainer& container, QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(new MaterialIcon(QStringLiteral("explore"), 24, IconStyle::outlined, this));
  auto* texts = new QVBoxLayout;
  texts->addWidget(sectionHeading(QStringLiteral("Show app tour"), this));
  texts->addWidget(sectionNote(QStringLiteral("Highlights each sidebar button with a short tooltip."), this));
  row->addLayout(texts, 1);
  auto* replayButton = new QPushButton(QStringLiteral("Replay tour"), this);
  setButtonKind(replayButton, ButtonKind::filled);
  row->addWidget(replayButton);
  // The handler keeps a reference to the container, which therefore has to outlive this section.
  connect(replayButton, &QPushButton::clicked, this, [this, &container] { spawn(replay(QPointer(this), &container)); });
}

Task<void> AppTourSection::replay(QPointer<AppTourSection> self, ProviderContainer* container) {
  auto onboarding = container->notifier(onboardingProvider);
  co_await onboarding->resetForReplay();
  // Requested only once the reset has finished; if the reset throws, neither the request nor the
  // message follows.
  onboarding->requestSpotlightTour();
  if (self) {
    showAppSnackBar(QStringLiteral("App tour started — follow the highlights on the sidebar."), kSnackBarGreen,
                    std::chrono::seconds(3));
  }
}

}  // namespace morvado
