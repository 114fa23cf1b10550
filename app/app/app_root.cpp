#include "app/app_root.h"

#include "core/analytics/app_analytics.h"
#include "core/database/app_database.h"
#include "core/database/database_file_claim.h"
#include "core/logging/app_log.h"
#include "core/providers/core_providers.h"
#include "core/services/cloud_core.h"
#include "core/widgets/dialog_focus_return.h"
#include "core/widgets/wheel_needs_focus.h"

#include <QDir>
#include <QVBoxLayout>

namespace morvado {

namespace {

// Without the cloud the register runs all the same.
Task<void> startCloudAndAnalytics(std::shared_ptr<PlatformMessenger> messenger, std::shared_ptr<Preferences> preferences,
                                  std::shared_ptr<AppAnalytics> analytics) {
  try {
    co_await initializeCloudCore(messenger, preferences);
    co_await analytics->init();
  } catch (...) {
    AppLog::w(QStringLiteral("[Firebase] Init skipped"), std::current_exception());
  }
}

}  // namespace

AppRoot::AppRoot(std::shared_ptr<PlatformMessenger> messenger, QWidget* parent)
    : AppRoot(std::vector<ProviderOverride>{platformMessengerProvider.overrideWithValue(std::move(messenger))}, parent) {}

AppRoot::AppRoot(std::vector<ProviderOverride> overrides, QWidget* parent)
    : QWidget(parent), container_(std::make_unique<ProviderContainer>(std::move(overrides))) {
  // A restore killed before it ended is completed or undone before anything reads the settings or the data.
  completeInterruptedRestore(
      QDir(container_->read(appPathsProvider).documentsDir).filePath(QString::fromLatin1(kDatabaseFileName)));
  new WheelNeedsFocus(this);
  new DialogFocusReturn(this);
  spawn(startCloudAndAnalytics(container_->read(platformMessengerProvider), container_->read(preferencesProvider),
                               container_->read(appAnalyticsProvider)));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  bootstrap_ = new AppBootstrap(*container_, this);
  layout->addWidget(bootstrap_);
}

// Screens go before the container whose providers they watch.
AppRoot::~AppRoot() { qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly)); }

}  // namespace morvado
