/*
 * Derives a currency symbol from what the computer reports about its region.
 * defaultCurrencySymbolFromSystem() collects candidates from the zone, country and language and
 * falls back to the UTC offset, while systemCurrencyFingerprint() joins the raw inputs into one
 * text that can be compared later. Both rest on the same locale helpers, which prefer the system's
 * own locale name to Qt's.
 */
#include "core/l10n/system_currency.h"

#include "core/utils/currency.h"

namespace morvado {

namespace {

QString toolkitLanguageCode(const QLocale& locale) { return QLocale::languageToCode(locale.language()); }

QString toolkitCountryCode(const QLocale& locale) {
  if (locale.territory() == QLocale::AnyTerritory) return {};
  return QLocale::territoryToCode(locale.territory());
}

}  // namespace

std::optional<QString> countryFromLocaleTag(const QString& tag) {
  QString normalized = tag;
  normalized.replace(QLatin1Char('-'), QLatin1Char('_'));
  const qsizetype last = normalized.lastIndexOf(QLatin1Char('_'));
  // Needs text on both sides of the last separator: "_IN" (position 0) and "en_" (nothing after
  // it) give none.
  if (last <= 0 || last >= normalized.size() - 1) return std::nullopt;
  const QString country = normalized.mid(last + 1);
  if (country.size() != 2) return std::nullopt;
  return country.toUpper();
}

std::optional<QString> systemCountryCode(const SystemRegionInfo& region) {
  if (region.osLocaleName) {
    // A name like "en_US.UTF-8" gives none, since its last part is "8"; Qt's country then decides.
    if (auto country = countryFromLocaleTag(*region.osLocaleName)) return country;
  }
  const QString toolkitCountry = toolkitCountryCode(region.toolkitLocale);
  if (!toolkitCountry.isEmpty()) return toolkitCountry.toUpper();
  return countryFromLocaleTag(systemLocaleTag(region));
}

QString systemLocaleTag(const SystemRegionInfo& region) {
  if (region.osLocaleName) return *region.osLocaleName;
  const QString language = toolkitLanguageCode(region.toolkitLocale);
  const QString country = toolkitCountryCode(region.toolkitLocale);
  return country.isEmpty() ? language : language + QLatin1Char('_') + country;
}

QString defaultCurrencySymbolFromSystem(const SystemRegionInfo& region) {
  const auto fromZone = currencySymbolFromTimeZone(region.timeZoneId.value_or(QString()).trimmed());
  const auto country = systemCountryCode(region);
  const auto fromCountry = country ? currencySymbolForCountryCode(*country) : std::nullopt;
  const auto fromLanguage = currencySymbolForLanguageCode(toolkitLanguageCode(region.toolkitLocale));
  // The order of these returns is the ranking: a zone with a known symbol wins even when the
  // locale names another country.
  if (fromZone) return validCurrencySymbol(*fromZone);
  if (fromCountry) return validCurrencySymbol(*fromCountry);
  if (fromLanguage) return validCurrencySymbol(*fromLanguage);
  return validCurrencySymbol(currencySymbolFromOffset(region.utcOffset));
}

QString systemCurrencyFingerprint(const SystemRegionInfo& region) {
  // Whole minutes: 19800 seconds become 330.
  const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(region.utcOffset).count();
  return systemLocaleTag(region) + QLatin1Char('|') + region.timeZoneId.value_or(QStringLiteral("null")) +
         QLatin1Char('|') + QString::number(minutes);
}

}  // namespace morvado
