// Whether a newer version of the register is out: the maker's version
// manifest for the Windows edition, asked for at start-up and from the update
// card, published as one UpdateState. A version the owner put off ("Later")
// stays quiet across restarts; a newer one, or a mandatory one, prompts again.
//
//   auto updates = container.notifier(updateProvider);
//   co_await updates->checkForUpdate();            // never throws: a failure sets `error`
//   if (updates->state().updateAvailable && !updates->state().dismissed) ...
#pragma once

#include "core/providers/core_providers.h"
#include "core/providers/state_notifier.h"
#include "core/services/http_client.h"
#include "core/services/service_address.h"
#include "core/utils/build_settings.h"
#include "core/utils/task.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <memory>
#include <optional>

namespace morvado {

inline const ServiceAddress kProductSiteAddress{"product_site_base_url", build::kProductSiteUrl};

// The platform's name as users see it.
inline constexpr const char* kMorvadoDesktopPlatformLabel = "Windows";

struct UpdateState {
  bool updateAvailable = false;
  bool mandatory = false;
  QString currentVersion;
  QString latestVersion;
  QString notes;
  QString downloadUrl;
  QString installerUrl;
  bool isChecking = false;
  std::optional<QString> error;
  bool dismissed = false;
  // No product site is set: the check asks nobody.
  bool notSetUp = false;

  bool operator==(const UpdateState&) const = default;
};

class UpdateNotifier : public StateNotifier<UpdateState> {
 public:
  struct Dependencies {
    std::shared_ptr<HttpClient> http;
    std::shared_ptr<Preferences> preferences;
    QString runningVersion = QString::fromLatin1(build::kAppVersion);
  };

  UpdateNotifier() : StateNotifier<UpdateState>(UpdateState{}) {}
  explicit UpdateNotifier(Dependencies dependencies)
      : StateNotifier<UpdateState>(UpdateState{}), deps_(std::move(dependencies)) {}

  // Never throws: a failure ends up in `error`, the last good result stays. A manifest over
  // kMaxJsonAnswerBytes, or whose version is no short version text, is a failure; it is read off
  // the UI thread and its notes lose control characters. Without a product site, `notSetUp`.
  virtual Task<void> checkForUpdate();
  // Remembers the announced version as put off; a failed write reaches the caller first.
  Task<void> dismissUpdate();

 private:
  // None while no product site is set.
  Task<std::optional<UpdateState>> fetch() const;

  std::optional<Dependencies> deps_;
};

// Compares the first three numeric parts; a part that is no number counts as 0.
bool isNewerVersion(const QString& current, const QString& latest);
// The installer of `version`: the Windows entry's ".exe" address, else its file, else the default name, on the product site.
QString windowsInstallerUrl(const QString& siteBase, const QString& version, const nlohmann::json* windowsRelease);

extern const StateNotifierProvider<UpdateNotifier> updateProvider;

}  // namespace morvado
