/*
 * Keeps the sign-in state the plugin reports and hands it to listeners, next to the company id in
 * the preferences. Three sources feed the state: the question asked at construction, the plugin's
 * idTokenChanged calls and the answers to sign-in and sign-out. They all pass through heard(),
 * which publishes only real changes. Work that waits on the plugin checks a lifetime watch before
 * it changes the service's state, since the service may be gone by then.
 */
#include "core/services/cloud/auth_service.h"

#include <stdexcept>

namespace morvado {

namespace {

std::optional<CloudUser> cloudUserOf(const vitrail::EncodableValue& value) {
  // Anything but a map, null included, means nobody is signed in.
  if (value.as<vitrail::EncodableMap>() == nullptr) return std::nullopt;
  const auto text = [&value](const char* key) { return QString::fromStdString(vitrail::textValue(value, key)); };
  return CloudUser{text("uid"), text("email"), text("displayName"), text("photoUrl")};
}

}  // namespace

AuthService::AuthService(std::shared_ptr<PlatformMessenger> messenger, std::shared_ptr<Preferences> preferences)
    : channel_(std::move(messenger), "morvado/cloud_auth"), preferences_(std::move(preferences)) {
  events_ = channel_.listen([this](const PlatformCall& call) {
    if (call.method == "idTokenChanged") heard(cloudUserOf(call.arguments));
  });
  // The handler is set before the question is asked, so a change that arrives meanwhile is not
  // missed.
  spawn(askCurrentUser(this, lifetime_.watch()));
}

Task<void> AuthService::askCurrentUser(AuthService* self, LifetimeWatch watch) {
  std::optional<CloudUser> user;
  try {
    user = cloudUserOf(co_await self->channel_.invokeMethod("currentUser"));
  } catch (const std::exception&) {
    // Without the plugin nobody is signed in.
  }
  // Anything heard while the question was pending is newer than its answer, so the answer is then
  // dropped. A failed question still gets here with no user, which makes the state known. The
  // watch must be tested first, as self may dangle.
  if (watch.alive() && !self->known_) self->heard(user);
}

void AuthService::heard(std::optional<CloudUser> user) {
  // The first report counts as a change even when it is none: known_ is still false, so listeners
  // learn that nobody is signed in. A repeat of the same user publishes nothing.
  const bool changed = !known_ || user != user_;
  known_ = true;
  user_ = std::move(user);
  if (changed) changes_.publish(user_);
}

Stream<std::optional<CloudUser>> AuthService::userChanges() const {
  return Stream<std::optional<CloudUser>>([this, watch = lifetime_.watch()](auto onData, auto onError) {
    if (!watch.alive()) return Subscription();
    Subscription subscription = changes_.listen(onData, onError);
    // A listener that comes before the first answer gets nothing yet; heard() reaches it later.
    if (known_) onData(user_);
    return subscription;
  });
}

// The company id's reads and writes hold the preferences themselves: the service may go while they wait.
Task<std::optional<QString>> AuthService::getCompanyId() const { return readCompanyId(preferences_); }

Task<void> AuthService::saveCompanyId(QString companyId) const { return writeCompanyId(preferences_, std::move(companyId)); }

Task<std::optional<QString>> AuthService::readCompanyId(std::shared_ptr<Preferences> preferences) {
  co_await preferences->load();
  co_return preferences->getString(kCompanyIdKey);
}

Task<void> AuthService::writeCompanyId(std::shared_ptr<Preferences> preferences, QString companyId) {
  co_await preferences->load();
  if (!co_await preferences->setString(kCompanyIdKey, companyId)) {
    throw std::runtime_error("The company id could not be saved.");
  }
}

Task<void> AuthService::forgetCompanyId(std::shared_ptr<Preferences> preferences) {
  co_await preferences->load();
  if (!co_await preferences->remove(kCompanyIdKey)) throw std::runtime_error("The company id could not be removed.");
}

Task<std::optional<CloudUser>> AuthService::signInWithCustomToken(QString token) {
  const LifetimeWatch watch = lifetime_.watch();
  vitrail::EncodableMap arguments;
  arguments.emplace("token", token.toStdString());
  std::optional<CloudUser> user;
  try {
    user = cloudUserOf(co_await channel_.invokeMethod("signInWithCustomToken", arguments));
  } catch (const std::exception&) {
    co_return std::nullopt;
  }
  if (watch.alive() && user) heard(user);
  co_return user;
}

Task<void> AuthService::signOut() {
  const LifetimeWatch watch = lifetime_.watch();
  // Copied before the first wait, so the company id can still be removed when the service has gone
  // by then.
  std::shared_ptr<Preferences> preferences = preferences_;
  co_await channel_.invokeMethod("signOut");
  if (watch.alive()) heard(std::nullopt);
  co_await forgetCompanyId(std::move(preferences));
}

Task<QString> AuthService::idToken() const {
  if (!user_) co_return QString();
  vitrail::EncodableMap arguments;
  arguments.emplace("forceRefresh", false);
  const vitrail::EncodableValue token = co_await channel_.invokeMethod("getIdToken", arguments);
  const std::string* text = token.as<std::string>();
  co_return text != nullptr ? QString::fromStdString(*text) : QString();
}

const Provider<std::shared_ptr<AuthService>> authServiceProvider{
    "authServiceProvider", [](Ref& ref) {
      return std::make_shared<AuthService>(ref.read(platformMessengerProvider), ref.read(preferencesProvider));
    }};

const StreamProvider<std::optional<CloudUser>> authStateProvider{
    "authStateProvider", [](Ref& ref) { return ref.read(authServiceProvider)->userChanges(); }};

}  // namespace morvado
