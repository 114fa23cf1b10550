/*
 * Checks how a currency symbol is guessed from the machine's region. Each source is first tested
 * alone: time zone, country code, language code and UTC offset, along with the reading of a
 * country out of a locale tag. The parameterised suite then puts them together and shows which
 * source wins, and the last test pins the text that identifies a region's state.
 */
#include "core/l10n/system_currency.h"
#include "core/utils/currency.h"

#include <gtest/gtest.h>

namespace morvado {
namespace {

using namespace std::chrono_literals;

// A null pointer in the tables means that no symbol or country is expected, which differs from an
// empty string.
std::optional<QString> text(const char* value) {
  if (value == nullptr) return std::nullopt;
  return QString::fromUtf8(value);
}

TEST(CurrencyFromTimeZone, FirstMatchingRuleDecides) {
  // Spaces around a zone are ignored but its case is not, so "asia/kolkata" finds nothing. A
  // specific zone beats its region: Europe/London gives the pound while Lisbon gives the euro.
  // Kathmandu has no symbol here, which leaves it to the country.
  const std::pair<const char*, const char*> cases[] = {
      {"Asia/Kolkata", "₹"},         {"Asia/Calcutta", "₹"},        {"Europe/London", "£"},
      {"Europe/Dublin", "€"},        {"Europe/Lisbon", "€"},        {"Europe/Moscow", "€"},
      {"America/Sao_Paulo", "$"},    {"Australia/Sydney", "$"},     {"Asia/Manila", "₱"},
      {"Asia/Jakarta", "Rp"},        {"Asia/Jayapura", "Rp"},       {"Asia/Kuala_Lumpur", "RM"},
      {"Asia/Kuching", "RM"},        {"Asia/Tokyo", "¥"},           {"Asia/Hong_Kong", "¥"},
      {"Africa/Johannesburg", "R"},  {"Africa/Windhoek", "R"},      {"Asia/Dubai", "$"},
      {"Pacific/Auckland", "$"},     {"  Asia/Kolkata  ", "₹"},     {"Asia/Kathmandu", nullptr},
      {"Africa/Lagos", nullptr},     {"UTC", nullptr},              {"", nullptr},
      {"asia/kolkata", nullptr},
  };
  for (const auto& [zone, symbol] : cases) {
    EXPECT_EQ(currencySymbolFromTimeZone(QString::fromUtf8(zone)), text(symbol)) << zone;
  }
}

TEST(CurrencyFromCountry, UpperCasesTheCode) {
  // Lower-case codes match as well, so "np" gives the rupee; a country without a rule, such as BR,
  // gives no symbol.
  const std::pair<const char*, const char*> cases[] = {
      {"IN", "₹"}, {"np", "₹"}, {"DE", "€"}, {"ie", "€"}, {"GB", "£"}, {"JE", "£"}, {"US", "$"},
      {"OM", "$"}, {"JP", "¥"}, {"MO", "¥"}, {"PH", "₱"}, {"MY", "RM"}, {"ID", "Rp"}, {"ZA", "R"},
      {"SZ", "R"}, {"BR", nullptr}, {"CH", nullptr}, {"", nullptr},
  };
  for (const auto& [code, symbol] : cases) {
    EXPECT_EQ(currencySymbolForCountryCode(QString::fromLatin1(code)), text(symbol)) << code;
  }
}

TEST(CurrencyFromLanguage, ExactLowerCaseCodes) {
  // Unlike country codes, these are not changed in case: "hi" matches and "HI" does not.
  const std::pair<const char*, const char*> cases[] = {
      {"ja", "¥"}, {"zh", "¥"}, {"hi", "₹"}, {"bn", "₹"}, {"id", "Rp"}, {"fi", "€"},
      {"en", nullptr}, {"HI", nullptr}, {"ru", nullptr},
  };
  for (const auto& [code, symbol] : cases) {
    EXPECT_EQ(currencySymbolForLanguageCode(QString::fromLatin1(code)), text(symbol)) << code;
  }
}

TEST(CurrencyFromOffset, MinutesDecideInOrder) {
  // Seconds beyond a whole minute are dropped, so 330 minutes and 59 seconds still counts as 330.
  // Each offset in the table has a symbol, unlike the lookups above, which can come back empty.
  const std::pair<std::chrono::seconds, const char*> cases[] = {
      {330min, "₹"},  {480min, "¥"},  {540min, "¥"},   {0min, "€"},     {60min, "€"},
      {-600min, "$"}, {-300min, "$"}, {-240min, "$"},  {120min, "€"},   {150min, "€"},
      {180min, "€"},  {345min, "$"},  {-660min, "$"},  {600min, "$"},   {330min + 59s, "₹"},
      {-239min, "$"},
  };
  for (const auto& [offset, symbol] : cases) {
    EXPECT_EQ(currencySymbolFromOffset(offset), QString::fromUtf8(symbol)) << offset.count();
  }
}

TEST(CountryFromLocaleTag, TakesTheLastTwoLetterPart) {
  // Only the last part is looked at, and it must be two letters after a language: "zh_Hant_TW"
  // gives TW, but "en_US.UTF-8" ends in "US.UTF-8" and gives nothing, as does "_IN" with no
  // language before it.
  const std::pair<const char*, const char*> cases[] = {
      {"en_IN", "IN"}, {"en-in", "IN"}, {"zh_Hant_TW", "TW"}, {"sr_Latn", nullptr},
      {"en", nullptr}, {"en_US.UTF-8", nullptr}, {"_IN", nullptr}, {"en_", nullptr},
  };
  for (const auto& [tag, country] : cases) {
    EXPECT_EQ(countryFromLocaleTag(QString::fromLatin1(tag)), text(country)) << tag;
  }
}

struct RegionCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits or
  // underscores, as GoogleTest demands.
  const char* name;
  std::optional<QString> zone;
  std::optional<QString> osLocale;
  // Qt's own locale, a second source of country and language beside the name from the system.
  QLocale toolkit;
  std::chrono::seconds offset;
  const char* symbol;
};

class SystemCurrencyDefault : public ::testing::TestWithParam<RegionCase> {};

TEST_P(SystemCurrencyDefault, TimeZoneThenCountryThenLanguageThenOffset) {
  const RegionCase& c = GetParam();
  // Filled by position, so the order here has to follow the members of SystemRegionInfo.
  const SystemRegionInfo region{c.zone, c.osLocale, c.toolkit, c.offset};
  EXPECT_EQ(defaultCurrencySymbolFromSystem(region), QString::fromUtf8(c.symbol));
}

// Most cases set the sources against each other. Berlin's euro beats the country IN; Kathmandu has
// no zone rule, so NP gives the rupee although its offset of 345 alone would give the dollar. In
// toolkitCountry "en_US.UTF-8" yields no country, so PH from Qt's locale decides before the offset
// of 480, which would give the yen.
INSTANTIATE_TEST_SUITE_P(
    Cases, SystemCurrencyDefault,
    ::testing::Values(
        RegionCase{"kolkata", "Asia/Kolkata", "en_US.UTF-8", QLocale("en_US"), 330min, "₹"},
        RegionCase{"london", "Europe/London", "en_GB.UTF-8", QLocale("en_GB"), 0min, "£"},
        RegionCase{"dublin", "Europe/Dublin", "en_IE.UTF-8", QLocale("en_IE"), 0min, "€"},
        RegionCase{"zoneBeatsCountry", "Europe/Berlin", "en-IN", QLocale("en_IN"), 60min, "€"},
        RegionCase{"kathmanduByCountry", "Asia/Kathmandu", "ne-NP", QLocale("ne_NP"), 345min, "₹"},
        RegionCase{"windowsLocaleName", std::nullopt, "en-IN", QLocale("en_US"), -300min, "₹"},
        RegionCase{"toolkitCountry", std::nullopt, "en_US.UTF-8", QLocale("en_PH"), 480min, "₱"},
        RegionCase{"indonesianLanguage", std::nullopt, std::nullopt, QLocale(QLocale::Indonesian, QLocale::AnyTerritory), 0min, "Rp"},
        RegionCase{"oldIndonesianCode", std::nullopt, "in", QLocale("in"), 0min, "Rp"},
        RegionCase{"englishPlusOne", std::nullopt, "C", QLocale::c(), 60min, "€"},
        RegionCase{"englishPlusNine", std::nullopt, "C", QLocale::c(), 540min, "¥"},
        RegionCase{"englishMinusFive", std::nullopt, "C", QLocale::c(), -300min, "$"},
        RegionCase{"emptyZone", QString(""), "C", QLocale::c(), 330min, "₹"},
        RegionCase{"unknownCountryAndLanguage", std::nullopt, "pt_BR.UTF-8", QLocale("pt_BR"), -180min, "€"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SystemCurrencyFingerprint, JoinsLocaleZoneAndOffset) {
  EXPECT_EQ(systemCurrencyFingerprint({"Asia/Calcutta", "en-IN", QLocale("en_IN"), 330min}),
            "en-IN|Asia/Calcutta|330");
  // Without a system locale name Qt's locale name takes its place, a missing zone is written as
  // "null", and the offset is in signed whole minutes.
  EXPECT_EQ(systemCurrencyFingerprint({std::nullopt, std::nullopt, QLocale("de_DE"), -90min}), "de_DE|null|-90");
  EXPECT_EQ(systemCurrencyFingerprint({std::nullopt, std::nullopt, QLocale::c(), 0min}), "C|null|0");
}

}  // namespace
}  // namespace morvado
