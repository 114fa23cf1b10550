#include "core/widgets/update/app_update_info_card.h"

#include "core/utils/build_settings.h"
#include "core/widgets/copyable_app_scope.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/theme_roles.h"
#include "core/widgets/update/update_dialog.h"
#include "core/widgets/app_snack_bar.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace morvado {

AppUpdateInfoCard::AppUpdateInfoCard(ProviderContainer& container, QWidget* parent)
    : Card(parent), container_(container) {
  setCursor(Qt::PointingHandCursor);
  setProperty(CopyableAppScope::kClickableProperty, true);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 14, 16, 14);
  auto* icon = new MaterialIcon(QStringLiteral("system_update"), 22, IconStyle::outlined, this);
  auto* texts = new QVBoxLayout;
  auto* title = new QLabel(QStringLiteral("Software updates"), this);
  setTextStyle(title, TextStyle::titleSmall);
  auto* version = new QLabel(QStringLiteral("Version %1 (build %2)")
                                 .arg(QString::fromLatin1(build::kAppVersion), QString::fromLatin1(build::kBuildNumber)),
                             this);
  setTextStyle(version, TextStyle::bodySmall);
  status_ = new QLabel(this);
  setTextStyle(status_, TextStyle::bodySmall);
  texts->addWidget(title);
  texts->addWidget(version);
  texts->addWidget(status_);
  row->addWidget(icon, 0, Qt::AlignTop);
  row->addLayout(texts, 1);
  keepUntilDestroyed(this, container_.listen(updateProvider, [this](const UpdateState& s) { show(s); }, true));
}

void AppUpdateInfoCard::show(const UpdateState& state) {
  if (state.isChecking) {
    status_->setText(QStringLiteral("Checking for updates…"));
  } else if (state.error) {
    status_->setText(QStringLiteral("Check failed — tap to retry"));
  } else if (state.updateAvailable && !state.dismissed) {
    status_->setText(QStringLiteral("v") + state.latestVersion + QStringLiteral(" available for Windows"));
  } else if (!state.latestVersion.isEmpty()) {
    status_->setText(QStringLiteral("Up to date on Windows"));
  } else {
    status_->setText(QStringLiteral("Tap to check for updates"));
  }
}

Task<void> AppUpdateInfoCard::checkAgain(QPointer<AppUpdateInfoCard> self, ProviderContainer* container) {
  auto updates = container->notifier(updateProvider);
  if (updates->state().isChecking) co_return;
  co_await updates->checkForUpdate();
  const UpdateState state = updates->state();
  if (!self) co_return;
  if (state.updateAvailable && !state.dismissed) {
    co_await showUpdateDialog(self.data(), container);
  } else if (!state.error && !state.updateAvailable) {
    showAppSnackBar(QStringLiteral("You have the latest version (v") + state.currentVersion + QStringLiteral(")"),
                    kSnackBarGreen);
  }
}

void AppUpdateInfoCard::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) spawn(checkAgain(QPointer(this), &container_));
}

}  // namespace morvado
