#include "core/services/update/update_notifier.h"

#include <QUrl>
#include <QUrlQuery>

#include <stdexcept>

namespace morvado {

namespace {

using ManifestJson = nlohmann::json;
using namespace std::chrono_literals;

const QString kDismissedVersionKey = QStringLiteral("update_dismissed_version");

[[noreturn]] void failCheck(const QString& why) { throw std::runtime_error(why.toStdString()); }

QString siteBaseText(const Preferences& preferences) {
  const std::optional<QUrl> base = kProductSiteAddress.resolve(preferences);
  if (!base) failCheck(QStringLiteral("The product site address is not set."));
  QString text = base->toString();
  while (text.endsWith(QLatin1Char('/'))) text.chop(1);
  return text;
}

// A member of one JSON kind, none when absent (or null); any other kind fails the check.
std::optional<QString> textMember(const ManifestJson& object, const char* name) {
  const auto found = object.find(name);
  if (found == object.end() || found->is_null()) return std::nullopt;
  if (!found->is_string()) failCheck(QStringLiteral("The manifest's %1 is not a text").arg(QLatin1String(name)));
  return QString::fromStdString(found->get<std::string>());
}

std::optional<bool> flagMember(const ManifestJson& object, const char* name) {
  const auto found = object.find(name);
  if (found == object.end() || found->is_null()) return std::nullopt;
  if (!found->is_boolean()) failCheck(QStringLiteral("The manifest's %1 is not true or false").arg(QLatin1String(name)));
  return found->get<bool>();
}

bool downloadUrlMatchesPlatform(const QString& url) {
  const QUrl parsed(url, QUrl::StrictMode);
  if (!parsed.isValid()) return false;
  const QString platform = QUrlQuery(parsed).queryItemValue(QStringLiteral("platform"), QUrl::FullyDecoded).toLower();
  return platform == QStringLiteral("windows");
}

int versionPart(const QStringList& parts, int index) {
  if (index >= parts.size()) return 0;
  bool ok = false;
  const int value = parts[index].toInt(&ok);
  return ok ? value : 0;
}

}  // namespace

bool isNewerVersion(const QString& current, const QString& latest) {
  const QStringList running = current.split(QLatin1Char('.'));
  const QStringList announced = latest.split(QLatin1Char('.'));
  for (int index = 0; index < 3; ++index) {
    const int mine = versionPart(running, index);
    const int theirs = versionPart(announced, index);
    if (mine != theirs) return theirs > mine;
  }
  return false;
}

QString windowsInstallerUrl(const QString& siteBase, const QString& version, const ManifestJson* windowsRelease) {
  const auto member = [windowsRelease](const char* name) {
    if (windowsRelease == nullptr) return QString();
    return textMember(*windowsRelease, name).value_or(QString()).trimmed();
  };
  const QString direct = member("download_url");
  if (direct.toLower().endsWith(QStringLiteral(".exe"))) return direct;
  QString file = member("file");
  if (!file.toLower().endsWith(QStringLiteral(".exe"))) {
    file = QStringLiteral("Morvado-") + version + QStringLiteral("-windows-setup.exe");
  }
  // Encoded as one path part: a "/" or ".." from the manifest never leaves the downloads folder.
  return siteBase + QStringLiteral("/downloads/") + QString::fromLatin1(QUrl::toPercentEncoding(file, "!~*'()"));
}

Task<UpdateState> UpdateNotifier::fetch() const {
  if (!deps_) failCheck(QStringLiteral("No update service"));
  co_await deps_->preferences->load();
  const QString site = siteBaseText(*deps_->preferences);
  const QString running = deps_->runningVersion;
  QUrl url(site + QStringLiteral("/api/version.php"));
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("v"), QString::fromLatin1(QUrl::toPercentEncoding(running)));
  query.addQueryItem(QStringLiteral("platform"), QStringLiteral("windows"));
  url.setQuery(query);
  const HttpResponse response = co_await deps_->http->get(url, 8s);
  if (response.status != 200) failCheck(QStringLiteral("HTTP %1").arg(response.status));
  const ManifestJson manifest = ManifestJson::parse(response.body.toStdString(), nullptr, false);
  if (manifest.is_discarded() || !manifest.is_object()) failCheck(QStringLiteral("The manifest is not a JSON object"));

  UpdateState next;
  next.currentVersion = running;
  next.latestVersion = textMember(manifest, "version").value_or(running);
  next.notes = textMember(manifest, "notes").value_or(QString());
  const QString link = textMember(manifest, "download_url").value_or(QString()).trimmed();
  next.downloadUrl = !link.isEmpty() && downloadUrlMatchesPlatform(link) ? link
                                                                          : site + QStringLiteral("/download?platform=windows");
  next.mandatory = flagMember(manifest, "mandatory").value_or(false);
  const ManifestJson* windows = nullptr;
  if (const auto releases = manifest.find("releases"); releases != manifest.end() && releases->is_object()) {
    if (const auto entry = releases->find("windows"); entry != releases->end() && entry->is_object()) windows = &*entry;
  }
  next.installerUrl = windowsInstallerUrl(site, next.latestVersion, windows);
  next.updateAvailable = isNewerVersion(running, next.latestVersion);
  next.dismissed = next.updateAvailable && !next.mandatory &&
                   deps_->preferences->getString(kDismissedVersionKey) == std::optional<QString>(next.latestVersion);
  co_return next;
}

Task<void> UpdateNotifier::checkForUpdate() {
  UpdateState checking = state();
  checking.isChecking = true;
  setState(checking);
  std::optional<UpdateState> fresh;
  QString failure;
  try {
    fresh = co_await fetch();
  } catch (const std::exception& error) {
    failure = QString::fromUtf8(error.what());
  }
  if (fresh) {
    setState(*fresh);
  } else {
    UpdateState failed = state();
    failed.isChecking = false;
    failed.error = failure.isEmpty() ? QStringLiteral("Update check failed") : failure;
    setState(failed);
  }
}

Task<void> UpdateNotifier::dismissUpdate() {
  if (!deps_) co_return;
  const bool written = co_await deps_->preferences->setString(kDismissedVersionKey, state().latestVersion);
  if (!written) failCheck(QStringLiteral("Could not save the preference."));
  UpdateState dismissed = state();
  dismissed.dismissed = true;
  setState(dismissed);
}

const StateNotifierProvider<UpdateNotifier> updateProvider{
    "updateProvider", [](Ref& ref) {
      return std::make_shared<UpdateNotifier>(
          UpdateNotifier::Dependencies{.http = ref.read(httpClientProvider), .preferences = ref.read(preferencesProvider)});
    }};

}  // namespace morvado
