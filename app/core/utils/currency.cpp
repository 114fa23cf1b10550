/*
 * Writes amounts with exactly two decimals and picks a currency symbol from a saved setting, time
 * zone, country, language or UTC offset. formatCurrencyAmount puts a symbol in front of the digits
 * that formatAmountDecimals produces. The zone, country and language lookups return nullopt when
 * they have no entry, so a caller can go on to another source, while currencySymbolFromOffset
 * always gives a symbol. They answer with the constants below, which are also the symbols in
 * supportedCurrencies(), so a derived symbol passes isSupportedCurrency().
 */
#include "core/utils/currency.h"

#include <QStringList>

#include <cmath>
#include <cstdio>
#include <initializer_list>

namespace morvado {

namespace {

const QString kRupee = QStringLiteral("₹");
const QString kEuro = QStringLiteral("€");
const QString kPound = QStringLiteral("£");
const QString kYen = QStringLiteral("¥");
const QString kPeso = QStringLiteral("₱");
const QString kRinggit = QStringLiteral("RM");
const QString kRupiah = QStringLiteral("Rp");
const QString kRand = QStringLiteral("R");
// A reference to the header's default, so the fallback symbol and the first entry of the list
// cannot drift apart.
const QString& kDollar = kDefaultCurrencySymbol;

bool startsWithAny(const QString& name, std::initializer_list<const char*> prefixes) {
  for (const char* prefix : prefixes) {
    if (name.startsWith(QLatin1String(prefix))) return true;
  }
  return false;
}

// Compares whole entries and case: "A" does not match "AT". Separate the codes by exactly one
// space, since a double space would create an empty entry that matches an empty code.
bool isAnyOf(const QString& code, const char* codes) {
  return QString::fromLatin1(codes).split(QLatin1Char(' ')).contains(code);
}

// Adds one hundredth to the digits of a non-negative "a.bc" text, carrying as far as needed.
std::string incrementHundredths(std::string digits) {
  // Walks from the last digit to the left: a 9 becomes 0 and carries on, any other digit takes the
  // one and ends the walk.
  for (auto i = static_cast<int>(digits.size()) - 1; i >= 0; --i) {
    if (digits[i] == '.') continue;
    if (digits[i] != '9') {
      ++digits[i];
      return digits;
    }
    digits[i] = '0';
  }
  // Reached only when every digit was a 9: "9.99" has become "0.00" and now gets its leading 1,
  // "10.00".
  return "1" + digits;
}

}  // namespace

const std::vector<std::pair<QString, QString>>& supportedCurrencies() {
  // Built on the first call and kept until the program ends, so callers may hold the returned
  // reference.
  static const std::vector<std::pair<QString, QString>> list{
      {kDollar, QStringLiteral("USD - US Dollar")},
      {kRupee, QStringLiteral("INR - Indian Rupee")},
      {kEuro, QStringLiteral("EUR - Euro")},
      {kPound, QStringLiteral("GBP - British Pound")},
      {kYen, QStringLiteral("JPY/CNY - Yen/Yuan")},
      {kPeso, QStringLiteral("PHP - Philippine Peso")},
      {kRinggit, QStringLiteral("MYR - Malaysian Ringgit")},
      {kRupiah, QStringLiteral("IDR - Indonesian Rupiah")},
      {kRand, QStringLiteral("ZAR - South African Rand")},
  };
  return list;
}

bool isSupportedCurrency(const QString& symbol) {
  for (const auto& [known, label] : supportedCurrencies()) {
    if (known == symbol) return true;
  }
  return false;
}

QString validCurrencySymbol(const QString& symbol) { return isSupportedCurrency(symbol) ? symbol : kDollar; }

QString formatAmountDecimals(double amount) {
  if (std::isnan(amount)) return QStringLiteral("NaN");
  if (std::isinf(amount)) return amount > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");

  const double magnitude = std::fabs(amount);
  // printf rounds the exact binary value correctly but breaks ties to even. A
  // double lies exactly halfway between two hundredths only when eight times
  // it is an odd whole number (…0.125, …0.375, …); those round up here.
  const double eighths = magnitude * 8;
  // 0.125 * 8 is 1, a tie; 0.25 * 8 is 2, even and so no tie; 1.005 * 8 is not whole. If the
  // product overflows to infinity, fmod gives NaN and the amount takes the ordinary path.
  const bool tie = eighths == std::floor(eighths) && std::fmod(eighths, 2) == 1;
  std::string digits;
  if (tie) {
    // The largest double has 309 digits before the point, so 400 characters hold any finite amount
    // with its decimals and the terminator.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.3f", magnitude);  // exact: the value has three decimals
    std::string exact(buffer);
    exact.pop_back();  // the 5
    // 0.125 is cut to "0.12" and becomes "0.13", where "%.2f" would have kept the even "0.12".
    digits = incrementHundredths(exact);
  } else {
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.2f", magnitude);
    digits = buffer;
  }
  // An amount that rounds to nothing carries no sign.
  const bool negative = std::signbit(amount) && digits.find_first_not_of("0.") != std::string::npos;
  // The sign is put back last because the digits came from the magnitude: -0.006 gives "-0.01",
  // but -0.004 gives "0.00".
  return QString::fromStdString((negative ? "-" : "") + digits);
}

QString formatCurrencyAmount(const QString& symbol, double amount, CurrencyFormatFlags flags) {
  const QString number = formatAmountDecimals(amount);
  if (flags.totalOnly && !flags.isTotal) return number;
  return symbol + number;
}

QString currencySymbolFromSaved(const std::optional<QString>& saved) {
  if (!saved || saved->isEmpty()) return kDollar;
  return validCurrencySymbol(*saved);
}

bool currencySymbolTotalOnlyFromPrefs(const Preferences& store) {
  return store.getBool(QString::fromLatin1(kCurrencySymbolTotalOnlyKey)).value_or(false);
}

// Matching is case-sensitive and the first hit wins, so an exact zone must stand before a prefix
// that covers it.
std::optional<QString> currencySymbolFromTimeZone(const QString& rawName) {
  if (rawName.isEmpty()) return std::nullopt;
  const QString name = rawName.trimmed();
  if (name == QLatin1String("Asia/Kolkata") || name == QLatin1String("Asia/Calcutta")) return kRupee;
  // London before the "Europe/" prefix: the one European zone with its own symbol here.
  if (name == QLatin1String("Europe/London")) return kPound;
  // Covers every remaining European zone, also those of countries that have no entry in the
  // country table, such as Europe/Zurich.
  if (name.startsWith(QLatin1String("Europe/"))) return kEuro;
  if (name.startsWith(QLatin1String("Asia/Manila"))) return kPeso;
  if (startsWithAny(name, {"Asia/Jakarta", "Asia/Pontianak", "Asia/Makassar", "Asia/Jayapura"})) return kRupiah;
  if (name.startsWith(QLatin1String("Asia/Kuala_Lumpur")) || name == QLatin1String("Asia/Kuching")) return kRinggit;
  if (startsWithAny(name, {"Asia/Tokyo", "Asia/Shanghai", "Asia/Chongqing", "Asia/Harbin", "Asia/Urumqi",
                           "Asia/Taipei", "Asia/Macau", "Asia/Hong_Kong"})) {
    return kYen;
  }
  if (startsWithAny(name, {"Africa/Johannesburg", "Africa/Windhoek", "Africa/Gaborone"})) return kRand;
  // The entries ending in a slash take in a whole region, the others name single zones.
  if (startsWithAny(name, {"America/", "Australia/", "Pacific/Auckland", "Pacific/Fiji", "Asia/Singapore",
                           "Asia/Brunei", "Asia/Dubai", "Asia/Qatar", "Asia/Bahrain", "Asia/Kuwait", "Asia/Riyadh"})) {
    return kDollar;
  }
  return std::nullopt;
}

// Lower case is accepted, but blanks are not trimmed as they are for zone names. No code stands in
// two lists, so the order of the tests does not matter; keep it so when adding one.
std::optional<QString> currencySymbolForCountryCode(const QString& rawCode) {
  const QString code = rawCode.toUpper();
  if (code.isEmpty()) return std::nullopt;
  if (isAnyOf(code, "AT BE CY DE EE ES FI FR GR IE IT LT LU LV MT NL PT SK SI AD MC ME")) return kEuro;
  if (isAnyOf(code, "US AU NZ CA SG HK AE SA QA BH KW OM BN")) return kDollar;
  if (isAnyOf(code, "GB IM JE GG")) return kPound;
  if (isAnyOf(code, "IN NP BD LK BT MV")) return kRupee;
  if (isAnyOf(code, "JP CN TW MO")) return kYen;
  if (code == QLatin1String("PH")) return kPeso;
  if (code == QLatin1String("MY")) return kRinggit;
  if (code == QLatin1String("ID")) return kRupiah;
  if (isAnyOf(code, "ZA NA BW LS SZ")) return kRand;
  return std::nullopt;
}

// Expects the bare lower-case language: "de" gives the euro, "de-DE" or "DE" gives nothing. "en"
// has no entry either.
std::optional<QString> currencySymbolForLanguageCode(const QString& code) {
  if (code.isEmpty()) return std::nullopt;
  if (isAnyOf(code, "ja zh")) return kYen;
  if (isAnyOf(code, "hi ta te kn ml mr gu pa bn")) return kRupee;
  if (code == QLatin1String("id")) return kRupiah;
  if (isAnyOf(code, "de fr it es pt nl fi")) return kEuro;
  return std::nullopt;
}

// The coarsest source, since many countries share an offset: 480 minutes gives the yen, though
// Asia/Manila has the same offset and gets the peso by name.
QString currencySymbolFromOffset(std::chrono::seconds offsetFromUtc) {
  const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(offsetFromUtc).count();  // truncates
  // 19800 seconds are 330 minutes, UTC+5:30.
  if (minutes == 330) return kRupee;
  if (minutes == 480 || minutes == 540) return kYen;
  if (minutes == 0 || minutes == 60) return kEuro;
  if (minutes >= -600 && minutes <= -240) return kDollar;
  if (minutes >= 120 && minutes <= 180) return kEuro;
  // Offsets between and beyond the ranges end here, for example 240 or 720 minutes.
  return kDollar;
}

}  // namespace morvado
