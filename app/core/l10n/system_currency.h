// The currency symbol a computer's region suggests, and the fingerprint that
// tells when that region changed. Candidates in this order: the time zone,
// the country of the locale, the language, and last the UTC offset.
//
//   QString symbol = defaultCurrencySymbolFromSystem(region);   // "₹" for a region in Asia/Kolkata
#pragma once

#include "core/l10n/system_region.h"

#include <QString>

#include <optional>

namespace morvado {

QString defaultCurrencySymbolFromSystem(const SystemRegionInfo& region);
// "<locale tag>|<time zone or null>|<UTC offset in minutes>", for example "en-IN|Asia/Calcutta|330".
QString systemCurrencyFingerprint(const SystemRegionInfo& region);

// The two-letter country at the end of a locale tag: en_IN and en-in give IN; en and sr_Latn give nothing.
std::optional<QString> countryFromLocaleTag(const QString& tag);
std::optional<QString> systemCountryCode(const SystemRegionInfo& region);
// The system's locale name, or Qt's locale as "<language>_<country>" when the system gives none.
QString systemLocaleTag(const SystemRegionInfo& region);

}  // namespace morvado
