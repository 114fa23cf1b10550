#include "core/widgets/shot_stage.h"

#include "core/l10n/app_language_notifier.h"
#include "core/logging/error_text.h"
#include "core/providers/core_providers.h"
#include "core/utils/app_paths.h"
#include "core/utils/clock.h"
#include "core/utils/run_task.h"
#include "core/utils/time_limit.h"
#include "core/widgets/apply_theme.h"
#include "core/widgets/theme_mode_notifier.h"

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

#include <chrono>

namespace morvado {

namespace {

using namespace std::chrono_literals;

constexpr auto kSettleLimit = 30s;
// What the holders take to load and the layouts to settle after the widget shows.
constexpr auto kLoadPause = 200ms;

}  // namespace

ShotStage::ShotStage(const QString& appFolder, const ShotLook& look) : look_(look) {
  const AppPaths paths = AppPaths::under(appFolder);
  QDir().mkpath(paths.dataDir);
  // Stored first, so the setting holders load them as they do in the register.
  auto preferences = std::make_shared<Preferences>(QDir(paths.dataDir).filePath(QStringLiteral("preferences.json")));
  runTaskToCompletion(preferences->setBool(QString::fromLatin1(kDarkModeKey), look.dark));
  runTaskToCompletion(preferences->setString(QString::fromLatin1(kAppLanguageKey), look.language.code()));
  container_ = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
      appPathsProvider.overrideWithValue(paths), preferencesProvider.overrideWithValue(preferences)});
  applyTheme(AppTheme::themeFor(container_->read(themeModeProvider)));
  QLocale::setDefault(container_->read(appLanguageProvider).locale());
}

ShotStage::~ShotStage() {
  widget_.reset();  // before the container its screens read
  container_.reset();
}

void ShotStage::show(const ShotRegistry::Factory& factory) {
  if (!factory) throw ShotNotDrawn("no shot by that name");
  const ShotSubject subject = factory(*container_, look_.options);
  widget_.reset(subject.widget);
  widget_->resize(look_.size);
  widget_->show();
  if (subject.settle) {
    bool settled = false;
    try {
      settled = runTaskToCompletion(completesWithin(subject.settle(), container_->read(clockProvider), kSettleLimit));
    } catch (...) {
      throw ShotNotDrawn(errorText(std::current_exception()).toStdString());
    }
    if (!settled) throw ShotNotDrawn("it did not settle");
  }
  SystemClock clock;
  runTaskToCompletion(clock.delay(kLoadPause));
  // What loaded at the end of the pause has changed its texts, but the last steps of the relayout up the
  // chain (a scroll area sizing its page to the new height for its width) still wait in the queue.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

}  // namespace morvado
