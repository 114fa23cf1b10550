/*
 * Checks how stored text becomes a sell unit, how the unit table is grouped, and how quantities
 * are written and entered in each unit. Most tests loop over a table of cases with EXPECT, so one
 * wrong case does not hide the others, and the code is printed with a failure. The later tests get
 * their units by reading a code from storage text, so they rely on the mapping that the first test
 * covers.
 */
#include "domain/sell_unit.h"

#include <gtest/gtest.h>

#include <set>
#include <unordered_set>

namespace morvado {
namespace {

// Unknown text yields NOS instead of an error, so a mistyped code in a case below would quietly
// test NOS.
SellUnit unit(const char* code) { return sellUnitFromStorage(QString::fromLatin1(code)); }

TEST(SellUnits, StoredTextToUnit) {
  struct Case {
    QString stored;
    const char* code;
  };
  // Null, empty, blank and unrecognised text such as "box" or "tonne" all fall back to NOS.
  // Surrounding blanks and letter case do not matter, and several spellings may lead to one unit.
  const Case cases[] = {
      {QString(), "NOS"},
      {QStringLiteral(""), "NOS"},
      {QStringLiteral("   "), "NOS"},
      {QStringLiteral("nos"), "NOS"},
      {QStringLiteral(" NOS "), "NOS"},
      {QStringLiteral("box"), "NOS"},
      {QStringLiteral("pcs"), "NOS"},
      {QStringLiteral("Kg"), "KGS"},
      {QStringLiteral("kilograms"), "KGS"},
      {QStringLiteral("L"), "LTR"},
      {QStringLiteral("sqm"), "SQM"},
      {QStringLiteral("gm"), "GRM"},
      {QStringLiteral("Millilitre"), "MLT"},
      {QStringLiteral("metres"), "MTR"},
      {QStringLiteral("cms"), "CMS"},
      {QStringLiteral("MGS"), "MGS"},
      {QStringLiteral("sqf"), "SQF"},
      {QStringLiteral("tonne"), "NOS"},
  };
  for (const Case& c : cases) EXPECT_EQ(sellUnitFromStorage(c.stored).code, c.code) << c.stored.toStdString();
}

TEST(SellUnits, TheTableDecidesFractionsByCategory) {
  const auto byCategory = sellUnitsByCategory();
  std::vector<SellUnitCategory> order;
  // A set drops repeats, so the size checked below counts distinct codes: a code listed twice
  // would make it fall short.
  std::set<std::string_view> codes;
  for (const auto& [category, units] : byCategory) {
    order.push_back(category);
    for (const SellUnit& u : units) {
      codes.insert(u.code);
      EXPECT_EQ(u.category, category) << u.code;
      EXPECT_EQ(sellUnitFromStorage(QString::fromLatin1(u.code.data(), u.code.size())), u);  // every code reads back
      // A label opens with the first three characters of its code and a dash. The lengths are
      // passed along because a string_view need not end in a null character.
      EXPECT_TRUE(QString::fromUtf8(u.label.data(), u.label.size())
                      .startsWith(QString::fromLatin1(u.code.data(), 3) + QStringLiteral(" — ")));
      // Only counted and packaged goods are sold whole; a unit in any other category must accept
      // fractions.
      const bool counted = category == SellUnitCategory::count || category == SellUnitCategory::packaging;
      EXPECT_EQ(u.isDecimal, !counted) << u.code;
    }
  }
  EXPECT_EQ(order, (std::vector<SellUnitCategory>{SellUnitCategory::count, SellUnitCategory::mass,
                                                  SellUnitCategory::length, SellUnitCategory::volume,
                                                  SellUnitCategory::packaging, SellUnitCategory::area}));
  EXPECT_EQ(codes.size(), 31u);
  EXPECT_EQ(kDefaultSellUnit.code, "NOS");
  EXPECT_EQ(unit("SQF").shortLabel, "sqft");
  EXPECT_EQ(unit("CBM").category, SellUnitCategory::area);

  std::vector<std::string_view> volume;
  for (const SellUnit& u : byCategory.at(SellUnitCategory::volume)) volume.push_back(u.code);
  // The order within a category is checked too, not just which units belong to it.
  EXPECT_EQ(volume, (std::vector<std::string_view>{"LTR", "MLT", "GAL", "KLN"}));
}

TEST(SellUnits, EqualAndHashedByCode) {
  EXPECT_EQ(unit("KGS"), unit("kg"));
  EXPECT_NE(unit("KGS"), unit("GRM"));
  // "KGS" and "kilogram" read back as the same unit and must hash alike, so three entries leave
  // two.
  const std::unordered_set<SellUnit> set{unit("KGS"), unit("kilogram"), unit("NOS")};
  EXPECT_EQ(set.size(), 2u);
}

TEST(SellUnits, QuantityTexts) {
  struct Case {
    const char* code;
    double quantity;
    const char* text;
  };
  // Units that allow fractions are rounded to three decimals and lose trailing zeros, so 0.0004
  // becomes "0". Counted units are not rounded: 1.25 stays whole and 1e-7 keeps its exponent.
  // Negative zero loses its sign.
  const Case cases[] = {
      {"NOS", 1.0, "1"},
      {"NOS", 1.25, "1.25"},
      {"NOS", 3, "3"},
      {"NOS", 2.5, "2.5"},
      {"NOS", -0.0, "0"},
      {"NOS", 1e-7, "1e-7"},
      {"BTL", 12, "12"},
      {"KGS", 1.23456, "1.235"},
      {"KGS", 1.2345, "1.234"},  // three decimals of the exact double
      {"KGS", 0.5, "0.5"},
      {"KGS", 2.5, "2.5"},
      {"KGS", 3, "3"},
      {"KGS", 10, "10"},
      {"KGS", 0, "0"},
      {"KGS", 100, "100"},
      {"LTR", 0.0625, "0.063"},  // an exact tie rounds away from zero
      {"LTR", -0.0625, "-0.063"},
      {"MTR", 0.1875, "0.188"},
      {"KGS", 0.0004, "0"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(unit(c.code).formatQty(c.quantity), QString::fromLatin1(c.text)) << c.code << " " << c.quantity;
  EXPECT_EQ(unit("SQF").formatQtyWithUnit(2), QStringLiteral("2 sqft"));
  EXPECT_EQ(unit("KGS").formatQtyWithUnit(1.5), QStringLiteral("1.5 kg"));
}

TEST(SellUnits, NaturalEntryUnit) {
  struct Case {
    const char* code;
    double quantity;
    const char* text;
  };
  // The change of unit happens at exactly one of the larger: 0.9995 kg reads "999.5 g" while 1 kg
  // stays, and 999 ml stays while 1000 ml becomes "1 L". Zero is below one and so takes the
  // smaller unit. Units without a partner, such as NOS, keep their own label.
  const Case cases[] = {
      {"KGS", 0.5, "500 g"},   {"KGS", 2, "2 kg"},      {"KGS", 0.9995, "999.5 g"}, {"KGS", 1, "1 kg"},
      {"KGS", 0, "0 g"},       {"GRM", 1500, "1.5 kg"}, {"GRM", 250, "250 g"},      {"GRM", 1000, "1 kg"},
      {"LTR", 0.25, "250 ml"}, {"MLT", 999, "999 ml"},  {"MLT", 1000, "1 L"},       {"LTR", 1.5, "1.5 L"},
      {"CMS", 100, "1 m"},     {"MTR", 0.3, "30 cm"},   {"NOS", 3, "3 nos"},        {"BAG", 2.5, "2.5 bag"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formatQtyNatural(unit(c.code), c.quantity), QString::fromLatin1(c.text)) << c.code << " " << c.quantity;
  }
}

TEST(SellUnits, EntryUnits) {
  struct Case {
    const char* code;
    std::vector<std::pair<std::string_view, double>> subUnits;
  };
  // The factor turns an entered amount into the item's own unit: for KGS, 500 g × 0.001 = 0.5. The
  // item's own unit comes first with factor 1, and stands alone when it has no partner.
  const Case cases[] = {
      {"KGS", {{"kg", 1.0}, {"g", 0.001}}},
      {"GRM", {{"g", 1.0}, {"kg", 1000.0}}},
      {"LTR", {{"L", 1.0}, {"ml", 0.001}}},
      {"MLT", {{"ml", 1.0}, {"L", 1000.0}}},
      {"MTR", {{"m", 1.0}, {"cm", 0.01}}},
      {"CMS", {{"cm", 1.0}, {"m", 100.0}}},
      {"SQF", {{"sqft", 1.0}}},
      {"DOZ", {{"doz", 1.0}}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<std::string_view, double>> actual;
    for (const SubUnit& sub : subUnitsFor(unit(c.code))) actual.emplace_back(sub.label, sub.factor);
    EXPECT_EQ(actual, c.subUnits) << c.code;
  }
}

}  // namespace
}  // namespace morvado
