#include "core/widgets/update/app_update_info_card.h"

#include "core/utils/build_settings.h"
#include "core/widgets/copyable_app_scope.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/theme_roles.h"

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
  if (state.checking) {
    status_->setText(QStringLiteral("Checking for updates…"));
  } else if (state.updateAvailable) {
    status_->setText(QStringLiteral("Update available: v") + state.latestVersion.value_or(QString()));
  } else if (state.error) {
    status_->setText(QStringLiteral("Could not check for updates: ") + *state.error);
  } else {
    status_->setText(QStringLiteral("Click to check for updates."));
  }
}

void AppUpdateInfoCard::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) spawn(container_.notifier(updateProvider)->checkForUpdate());
}

}  // namespace morvado
