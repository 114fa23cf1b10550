/*
 * Picks a service's base address: a non-blank preference wins over the build setting, and a
 * preference that fails the checks yields nullopt instead of falling back to the build setting.
 */
#include "core/services/service_address.h"

namespace morvado {

std::optional<QUrl> ServiceAddress::resolve(const Preferences& preferences) const {
  QString text = preferences.getString(QString::fromLatin1(preferenceKey)).value_or(QString()).trimmed();
  if (text.isEmpty()) text = QString::fromUtf8(buildSetting).trimmed();
  if (text.isEmpty()) return std::nullopt;
  const QUrl url(text, QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty() ||
      (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
    return std::nullopt;
  }
  return url;
}

}  // namespace morvado
