// SellUnit: the unit an item is sold in, by its GST unit quantity code (UQC).
// The code is what items.sell_unit stores; the unit decides whether a quantity
// may be fractional and how it is written.
//
//   SellUnit unit = sellUnitFromStorage(item.sellUnit);   // "Kg" -> KGS, "box" -> NOS
//   unit.formatQtyWithUnit(1.5) == "1.5 kg";  formatQtyNatural(unit, 0.5) == "500 g"
#pragma once

#include <QString>

#include <cstddef>
#include <functional>
#include <map>
#include <string_view>
#include <vector>

namespace morvado {

enum class SellUnitCategory { count, mass, length, volume, packaging, area };

struct SellUnit {
  std::string_view code;        // the stored form, "KGS"
  std::string_view label;       // "KGS — Kilograms" (UTF-8)
  std::string_view shortLabel;  // written after numbers, "kg"
  SellUnitCategory category;
  bool isDecimal;  // quantities may be fractional

  // A quantity without the unit: decimal units with up to three decimals, whole units as whole numbers.
  QString formatQty(double quantity) const;
  // formatQty, one blank, shortLabel.
  QString formatQtyWithUnit(double quantity) const;

  bool operator==(const SellUnit& other) const { return code == other.code; }
};

// NOS, the unit of anything not recognised.
extern const SellUnit kDefaultSellUnit;

// The unit of a stored text: a code in any case and blanks, or a common alias
// ("pcs", "kilograms", "L"); a null, empty or unknown text gives NOS.
SellUnit sellUnitFromStorage(const QString& text);

// A quantity to the thousandth as reports and their files write it: 2, 1.5, 0.125, never "2.0".
QString trimmedQuantityText(double quantity);

// A unit a quantity may be entered in: `factor` of the sell unit per entry unit.
struct SubUnit {
  std::string_view label;
  double factor;
};

// The sell unit's own entry unit first, then for kg, g, L, ml, m and cm its partner.
std::vector<SubUnit> subUnitsFor(const SellUnit& unit);

// A quantity in the more natural of the unit's two entry units: 0.5 KGS is "500 g".
QString formatQtyNatural(const SellUnit& unit, double quantity);

// Every unit under its category, both in the order of lists and pickers.
std::map<SellUnitCategory, std::vector<SellUnit>> sellUnitsByCategory();

}  // namespace morvado

template <>
struct std::hash<morvado::SellUnit> {
  std::size_t operator()(const morvado::SellUnit& unit) const { return std::hash<std::string_view>()(unit.code); }
};
