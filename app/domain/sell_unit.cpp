/*
 * Turns stored unit texts into units from one fixed table and writes quantities in them. A stored
 * text is looked up by code first and by alias second, and falls back to the table's first entry.
 * Both lookups hold pointers into the table, so they are built once and stay valid for the whole
 * run. Formatting splits on whether the unit is decimal: up to three decimals rounded from the
 * exact binary value, or a whole number. The natural form first picks one of the unit's two entry
 * units and then uses the same three-decimal rounding.
 */
#include "domain/sell_unit.h"

#include "core/utils/double_text.h"

#include <QHash>

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace morvado {

namespace {

using enum SellUnitCategory;

// The order matters: the first entry becomes the default unit, and lists show the units of a
// category in this order. Codes stay in upper case, because a stored text is upper-cased before it
// is looked up.
constexpr std::array<SellUnit, 31> kSellUnits{{
    {"NOS", "NOS — Numbers (standard count)", "nos", count, false},
    {"DOZ", "DOZ — Dozen (12)", "doz", count, false},
    {"GRO", "GRO — Gross (144)", "gro", count, false},
    {"SET", "SET — Sets", "set", count, false},
    {"PRS", "PRS — Pairs", "prs", count, false},
    {"THD", "THD — Thousands (1,000)", "thd", count, false},
    {"KGS", "KGS — Kilograms", "kg", mass, true},
    {"GRM", "GRM — Grams", "g", mass, true},
    {"MGS", "MGS — Milligrams", "mg", mass, true},
    {"TON", "TON — Tonne / Metric ton", "ton", mass, true},
    {"LBS", "LBS — Pounds", "lbs", mass, true},
    {"MTR", "MTR — Metres", "m", length, true},
    {"CMS", "CMS — Centimetres", "cm", length, true},
    {"YDS", "YDS — Yards", "yd", length, true},
    {"FTS", "FTS — Feet", "ft", length, true},
    {"INC", "INC — Inches", "in", length, true},
    {"LTR", "LTR — Litres", "ltr", volume, true},
    {"MLT", "MLT — Millilitres", "ml", volume, true},
    {"GAL", "GAL — Gallons", "gal", volume, true},
    {"KLN", "KLN — Kilolitres", "kl", volume, true},
    {"BAG", "BAG — Bags", "bag", packaging, false},
    {"BTL", "BTL — Bottles", "btl", packaging, false},
    {"CTN", "CTN — Cartons", "ctn", packaging, false},
    {"PAC", "PAC — Packs / Packets", "pac", packaging, false},
    {"CAN", "CAN — Cans", "can", packaging, false},
    {"RLS", "RLS — Rolls", "rls", packaging, false},
    {"TUB", "TUB — Tubes", "tub", packaging, false},
    {"SQM", "SQM — Square metres", "sqm", area, true},
    {"SQF", "SQF — Square feet", "sqft", area, true},
    {"CBM", "CBM — Cubic metres", "cbm", area, true},
    {"CBF", "CBF — Cubic feet", "cbf", area, true},
}};

// The code must be one of the table's codes; with another one the alias would map to a null
// pointer and its text would end as the default unit.
struct Alias {
  const char* text;
  const char* code;
};

// Words older files and imports use for the common units, in lower case.
constexpr Alias kAliases[] = {
    {"pcs", "NOS"},       {"pc", "NOS"},      {"piece", "NOS"}, {"pieces", "NOS"},     {"nos", "NOS"},
    {"number", "NOS"},    {"numbers", "NOS"}, {"kg", "KGS"},    {"kgs", "KGS"},        {"kilogram", "KGS"},
    {"kilograms", "KGS"}, {"g", "GRM"},       {"gm", "GRM"},    {"grm", "GRM"},        {"gram", "GRM"},
    {"grams", "GRM"},     {"mg", "MGS"},      {"mgs", "MGS"},   {"milligram", "MGS"},  {"milligrams", "MGS"},
    {"ltr", "LTR"},       {"l", "LTR"},       {"litre", "LTR"}, {"liter", "LTR"},      {"litres", "LTR"},
    {"liters", "LTR"},    {"ml", "MLT"},      {"mlt", "MLT"},   {"millilitre", "MLT"}, {"milliliter", "MLT"},
    {"m", "MTR"},         {"mtr", "MTR"},     {"meter", "MTR"}, {"metre", "MTR"},      {"meters", "MTR"},
    {"metres", "MTR"},    {"cm", "CMS"},      {"cms", "CMS"},
};

// Fits codes and short labels, which are plain ASCII. The long labels hold a dash in UTF-8 and
// would come out garbled here.
QString latin1(std::string_view text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }

// Built on the first call and shared afterwards; the pointers lead into the constant table, so
// nobody owns or frees them.
const QHash<QString, const SellUnit*>& unitByCode() {
  static const QHash<QString, const SellUnit*> units = [] {
    QHash<QString, const SellUnit*> byCode;
    for (const SellUnit& unit : kSellUnits) byCode.insert(latin1(unit.code), &unit);
    return byCode;
  }();
  return units;
}

const QHash<QString, const SellUnit*>& unitByAlias() {
  static const QHash<QString, const SellUnit*> units = [] {
    QHash<QString, const SellUnit*> byAlias;
    for (const Alias& alias : kAliases)
      byAlias.insert(QString::fromLatin1(alias.text), unitByCode().value(QString::fromLatin1(alias.code)));
    return byAlias;
  }();
  return units;
}

// An exact tie at three decimals is an odd number of sixteenths; every other
// double rounds correctly by itself.
bool isTieAtThreeDecimals(double magnitude) {
  // A tie means value x 2000 is an odd whole number. A double has only powers of two below its
  // point, so of 2000 = 16 x 125 only the 16 can remain there. 0.0625 x 16 = 1 is odd, a tie;
  // 0.625 x 16 = 10 is even, as 0.625 needs no rounding.
  const double sixteenths = magnitude * 16;
  // A huge value whose product overflows to infinity passes the first test, but fmod then gives
  // NaN and the answer is false.
  return sixteenths == std::floor(sixteenths) && std::fmod(sixteenths, 2.0) == 1.0;
}

// Three decimals rounded from the exact value, ties away from zero, then
// trailing zeros and a bare point dropped: 2.500 -> 2.5, 10.000 -> 10.
QString threeDecimalsTrimmed(double value) {
  if (!std::isfinite(value)) return doubleToText(value);
  double magnitude = std::fabs(value);
  // The conversion rounds an exact tie to the even digit, so 0.0625 would give 0.062. Moved up to
  // the next double it is just above the tie and gives 0.063; the sign is put back afterwards.
  if (isTieAtThreeDecimals(magnitude)) magnitude = std::nextafter(magnitude, std::numeric_limits<double>::infinity());
  // The largest double has 309 digits before the point; with a sign, the point and three decimals
  // that is 314 characters, so the conversion cannot run out of room.
  char buffer[400];
  const auto written =
      std::to_chars(buffer, buffer + sizeof buffer, std::copysign(magnitude, value), std::chars_format::fixed, 3);
  std::string text(buffer, written.ptr);
  // With three decimals asked for there is a point in the text, which stops the stripping before
  // it reaches the zeros of the whole part: "10.000" becomes "10." and then "10".
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  return QString::fromStdString(text);
}

// A whole count as an integer; anything else as the shortest text that reads back.
QString countText(double quantity) {
  if (std::isfinite(quantity) && quantity == std::round(quantity)) {
    char buffer[400];
    // Fixed notation keeps large counts free of an exponent; negative zero comes out as "-0" and
    // is turned into "0" below.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, quantity, std::chars_format::fixed, 0);
    QString text = QString::fromLatin1(buffer, written.ptr - buffer);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
  }
  return doubleToText(quantity);
}

}  // namespace

const SellUnit kDefaultSellUnit = kSellUnits[0];

QString trimmedQuantityText(double quantity) { return threeDecimalsTrimmed(quantity); }

QString SellUnit::formatQty(double quantity) const {
  return isDecimal ? threeDecimalsTrimmed(quantity) : countText(quantity);
}

QString SellUnit::formatQtyWithUnit(double quantity) const {
  return formatQty(quantity) + QLatin1Char(' ') + latin1(shortLabel);
}

SellUnit sellUnitFromStorage(const QString& text) {
  const QString code = text.trimmed().toUpper();
  if (code.isEmpty()) return kDefaultSellUnit;
  // An unknown key yields a null pointer, which sends the text on to the aliases. They are kept in
  // lower case, hence the second change of case.
  if (const SellUnit* unit = unitByCode().value(code)) return *unit;
  if (const SellUnit* unit = unitByAlias().value(code.toLower())) return *unit;
  return kDefaultSellUnit;
}

// A factor says how many sell units one entry unit makes: 1 g is 0.001 KGS, while 1 kg is 1000
// GRM. Units without a partner get a single entry, which formatQtyNatural tells by the size.
std::vector<SubUnit> subUnitsFor(const SellUnit& unit) {
  if (unit.code == "KGS") return {{"kg", 1.0}, {"g", 0.001}};
  if (unit.code == "GRM") return {{"g", 1.0}, {"kg", 1000.0}};
  if (unit.code == "LTR") return {{"L", 1.0}, {"ml", 0.001}};
  if (unit.code == "MLT") return {{"ml", 1.0}, {"L", 1000.0}};
  if (unit.code == "MTR") return {{"m", 1.0}, {"cm", 0.01}};
  if (unit.code == "CMS") return {{"cm", 1.0}, {"m", 100.0}};
  return {{unit.shortLabel, 1.0}};
}

QString formatQtyNatural(const SellUnit& unit, double quantity) {
  const std::vector<SubUnit> subs = subUnitsFor(unit);
  double value = quantity;
  std::string_view label = unit.shortLabel;
  if (subs.size() >= 2) {
    const SubUnit& second = subs[1];
    // A smaller partner takes over below 1, a larger one from its own size on: 0.5 KGS / 0.001 is
    // 500 g, 1500 GRM / 1000 is 1.5 kg, and 999 GRM stays in g.
    const bool toSecond = (second.factor < 1 && quantity < 1) || (second.factor > 1 && quantity >= second.factor);
    value = toSecond ? quantity / second.factor : quantity;
    label = toSecond ? second.label : subs[0].label;
  }
  return threeDecimalsTrimmed(value) + QLatin1Char(' ') + latin1(label);
}

std::map<SellUnitCategory, std::vector<SellUnit>> sellUnitsByCategory() {
  std::map<SellUnitCategory, std::vector<SellUnit>> byCategory;
  // The map sorts by the enum's order and each list keeps the table's order, so reordering either
  // one changes what pickers show.
  for (const SellUnit& unit : kSellUnits) byCategory[unit.category].push_back(unit);
  return byCategory;
}

}  // namespace morvado
