/*
 * Asks the product site for its version manifest and turns the answer into one UpdateState. A
 * check marks the state as checking, then fetch() loads the preferences, requests the manifest and
 * has it parsed in the background by readManifest(). Helpers reject malformed members by throwing,
 * and checkForUpdate() turns such a throw into the state's error text. Putting a version off
 * stores its text in the preferences, where the next fetch() compares it with the announced one.
 */
#include "core/services/update/update_notifier.h"

#include "core/utils/background.h"
#include "core/utils/outside_text.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include <stdexcept>

namespace morvado {

namespace {

using ManifestJson = nlohmann::json;
using namespace std::chrono_literals;

const QString kDismissedVersionKey = QStringLiteral("update_dismissed_version");
// Release notes are shown, never kept: a few screens of text at most.
constexpr qsizetype kMostNotesLength = 4000;
// Counted in UTF-16 units. A download link over this falls back to the site's page, while an
// installer address over it fails the whole check.
constexpr qsizetype kMostAddressLength = 2048;

[[noreturn]] void failCheck(const QString& why) { throw std::runtime_error(why.toStdString()); }

// None while no product site is set: then there is nobody to ask.
std::optional<QString> siteBaseText(const Preferences& preferences) {
  const std::optional<QUrl> base = kProductSiteAddress.resolve(preferences);
  if (!base) return std::nullopt;
  // Paths are appended with their own leading slash, so trailing ones are cut: a base ending in
  // "/shop//" becomes one ending in "/shop".
  QString text = base->toString();
  while (text.endsWith(QLatin1Char('/'))) text.chop(1);
  return text;
}

// What a manifest announces, as far as it is read off the UI thread.
struct Announcement {
  QString latestVersion, notes, downloadUrl, installerUrl;
  bool mandatory = false;
};

// A member of one JSON kind, none when absent (or null); any other kind fails the check.
std::optional<QString> textMember(const ManifestJson& object, const char* name) {
  // Absent and null both give nullopt, so callers choose the default with value_or. An empty
  // string counts as present: an empty "version" fails the version check, whereas a missing one
  // falls back to the running version.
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

// Accepts a link only when its own query names this platform, in any letter case:
// "?platform=Windows" passes, while a link without that item does not and readManifest() uses the
// site's page instead.
bool downloadUrlMatchesPlatform(const QString& url) {
  const QUrl parsed(url, QUrl::StrictMode);
  if (!parsed.isValid()) return false;
  const QString platform = QUrlQuery(parsed).queryItemValue(QStringLiteral("platform"), QUrl::FullyDecoded).toLower();
  return platform == QStringLiteral("windows");
}

// A version as manifests write one ("1.4.2", "1.5.0-beta.2"): it goes into the preferences, a file name and texts.
bool isShortVersionText(const QString& text) {
  // Anchored to the whole text: a "$" would also match before a final line break.
  static const QRegularExpression form(
      QRegularExpression::anchoredPattern(QStringLiteral("[0-9A-Za-z][0-9A-Za-z._+-]{0,31}")));
  // One to 32 characters, starting with a letter or digit. With no slash or space allowed, the
  // text can be put into the default installer's file name.
  return form.match(text).hasMatch();
}

// A missing part counts as 0, so "1.4" equals "1.4.0". So does a part that is not wholly a number,
// such as "0-beta".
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
    // The first differing part decides, compared as numbers: for 1.4.9 against 1.4.10 the first
    // two parts tie, then 10 > 9 gives true. Equal versions fall through to false.
    if (mine != theirs) return theirs > mine;
  }
  return false;
}

QString windowsInstallerUrl(const QString& siteBase, const QString& version, const ManifestJson* windowsRelease) {
  const auto member = [windowsRelease](const char* name) {
    // No Windows entry reads as empty members, which leads to the default file name.
    if (windowsRelease == nullptr) return QString();
    return textMember(*windowsRelease, name).value_or(QString()).trimmed();
  };
  const QString direct = member("download_url");
  if (direct.toLower().endsWith(QStringLiteral(".exe"))) return direct;
  QString file = member("file");
  if (!file.toLower().endsWith(QStringLiteral(".exe"))) {
    // Version 1.5.0 gives "Morvado-1.5.0-windows-setup.exe".
    file = QStringLiteral("Morvado-") + version + QStringLiteral("-windows-setup.exe");
  }
  // Encoded as one path part: a "/" or ".." from the manifest never leaves the downloads folder.
  return siteBase + QStringLiteral("/downloads/") + QString::fromLatin1(QUrl::toPercentEncoding(file, "!~*'()"));
}

namespace {

Announcement readManifest(const QByteArray& body, const QString& site, const QString& running) {
  // The last argument turns off parse exceptions; broken JSON comes back as a discarded value and
  // is reported by the next line.
  const ManifestJson manifest = ManifestJson::parse(body.toStdString(), nullptr, false);
  if (manifest.is_discarded() || !manifest.is_object()) failCheck(QStringLiteral("The manifest is not a JSON object"));
  Announcement announced;
  // A manifest without a version announces the running one, so no update is offered.
  announced.latestVersion = textMember(manifest, "version").value_or(running);
  if (!isShortVersionText(announced.latestVersion)) failCheck(QStringLiteral("The manifest's version is not a version"));
  announced.notes = outsideText(textMember(manifest, "notes").value_or(QString()), kMostNotesLength, OutsideLines::kept);
  const QString link = textMember(manifest, "download_url").value_or(QString()).trimmed();
  announced.downloadUrl = !link.isEmpty() && link.size() <= kMostAddressLength && downloadUrlMatchesPlatform(link)
                              ? link
                              : site + QStringLiteral("/download?platform=windows");
  announced.mandatory = flagMember(manifest, "mandatory").value_or(false);
  const ManifestJson* windows = nullptr;
  if (const auto releases = manifest.find("releases"); releases != manifest.end() && releases->is_object()) {
    // Points into `manifest`, so it is valid only while that local lives; it is used before this
    // function returns.
    if (const auto entry = releases->find("windows"); entry != releases->end() && entry->is_object()) windows = &*entry;
  }
  announced.installerUrl = windowsInstallerUrl(site, announced.latestVersion, windows);
  if (announced.installerUrl.size() > kMostAddressLength) failCheck(QStringLiteral("The manifest's installer address is too long"));
  return announced;
}

}  // namespace

Task<std::optional<UpdateState>> UpdateNotifier::fetch() const {
  if (!deps_) failCheck(QStringLiteral("No update service"));
  // Must come before the site address and the dismissed version are read, since both are looked up
  // in the preferences.
  co_await deps_->preferences->load();
  const std::optional<QString> site = siteBaseText(*deps_->preferences);
  if (!site) co_return std::nullopt;
  const QString running = deps_->runningVersion;
  QUrl url(*site + QStringLiteral("/api/version.php"));
  QUrlQuery query;
  // Encoded beforehand because QUrlQuery leaves a plus sign as it is and servers commonly read
  // that as a space: "1.5.0+3" is sent as "1.5.0%2B3".
  query.addQueryItem(QStringLiteral("v"), QString::fromLatin1(QUrl::toPercentEncoding(running)));
  query.addQueryItem(QStringLiteral("platform"), QStringLiteral("windows"));
  url.setQuery(query);
  const HttpResponse response =
      co_await deps_->http->send({.url = url, .timeout = 8s, .maxBodyBytes = kMaxJsonAnswerBytes});
  if (response.status != 200) failCheck(QStringLiteral("HTTP %1").arg(response.status));
  // The lambda owns copies of the body, site and version, so the background work touches nothing
  // of the notifier.
  const Announcement announced = co_await runInBackground(
      [body = response.body, site = *site, running] { return readManifest(body, site, running); });

  UpdateState next;
  next.currentVersion = running;
  next.latestVersion = announced.latestVersion;
  next.notes = announced.notes;
  next.downloadUrl = announced.downloadUrl;
  next.mandatory = announced.mandatory;
  next.installerUrl = announced.installerUrl;
  next.updateAvailable = isNewerVersion(running, next.latestVersion);
  // Put off means exactly this version text: after dismissing 1.5.0, an announced 1.5.1 prompts
  // again. A mandatory update ignores the stored choice.
  next.dismissed = next.updateAvailable && !next.mandatory &&
                   deps_->preferences->getString(kDismissedVersionKey) == std::optional<QString>(next.latestVersion);
  co_return next;
}

Task<void> UpdateNotifier::checkForUpdate() {
  // Starts from the current state, so the last result stays visible during the check.
  UpdateState checking = state();
  checking.isChecking = true;
  setState(checking);
  std::optional<UpdateState> fresh;
  // Tells an empty result apart from a failure: fetch() returning nullopt means no product site,
  // while a throw leaves this false.
  bool answered = false;
  QString failure;
  try {
    fresh = co_await fetch();
    answered = true;
  } catch (const std::exception& error) {
    failure = QString::fromUtf8(error.what());
  }
  if (fresh) {
    setState(*fresh);
  } else if (answered) {
    // Reached only after fetch() returned normally, which it does not do without dependencies, so
    // `deps_` holds a value here.
    setState(UpdateState{.currentVersion = deps_->runningVersion, .notSetUp = true});
  } else {
    // Only the flag and the error change; versions, notes and addresses from the last good check
    // are kept.
    UpdateState failed = state();
    failed.isChecking = false;
    failed.error = failure.isEmpty() ? QStringLiteral("Update check failed") : failure;
    setState(failed);
  }
}

Task<void> UpdateNotifier::dismissUpdate() {
  if (!deps_) co_return;
  // Saved before the state changes: if the write fails, this throws and the update is still shown
  // as not dismissed.
  const bool written = co_await deps_->preferences->setString(kDismissedVersionKey, state().latestVersion);
  if (!written) failCheck(QStringLiteral("Could not save the preference."));
  UpdateState dismissed = state();
  dismissed.dismissed = true;
  setState(dismissed);
}

const StateNotifierProvider<UpdateNotifier> updateProvider{
    "updateProvider", [](Ref& ref) {
      // The running version is not passed, so it takes its default from the build settings.
      return std::make_shared<UpdateNotifier>(
          UpdateNotifier::Dependencies{.http = ref.read(httpClientProvider), .preferences = ref.read(preferencesProvider)});
    }};

}  // namespace morvado
