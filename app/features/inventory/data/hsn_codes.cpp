/*
 * Keeps a fixed table of headings in memory and searches it with a linear scan. searchHsnCodes()
 * copies the matches out in table order, so a caller may change its result without touching the
 * shared list.
 */
#include "features/inventory/data/hsn_codes.h"

namespace morvado {

const std::vector<HsnInfo>& hsnCodes() {
  // Built on the first call, once even when threads race to it, and kept until the program ends,
  // so the returned reference stays valid.
  static const std::vector<HsnInfo> codes{
      {"0401", "Milk and cream, not concentrated", 0},
      {"0402", "Milk and cream, concentrated or containing added sugar", 5},
      {"0405", "Butter and other fats and oils derived from milk", 12},
      {"0406", "Cheese and curd", 12},
      {"0701", "Potatoes, fresh or chilled", 0},
      {"0901", "Coffee, whether or not roasted or decaffeinated", 5},
      {"0902", "Tea, whether or not flavoured", 5},
      {"1006", "Rice", 5},
      {"1101", "Wheat or meslin flour", 5},
      {"1507", "Soya-bean oil and its fractions", 5},
      {"1701", "Cane or beet sugar and chemically pure sucrose", 5},
      {"1806", "Chocolate and other food preparations containing cocoa", 18},
      {"1905", "Bread, pastry, cakes, biscuits and other bakers wares", 18},
      {"2101", "Extracts, essences and concentrates, of coffee, tea or mate", 18},
      {"2106", "Food preparations not elsewhere specified or included", 18},
      {"2201", "Waters, including natural or artificial mineral waters", 18},
      {"2202", "Waters, including mineral waters and aerated waters, containing added sugar", 28},
      {"3401", "Soap; organic surface-active products and preparations for use as soap", 18},
      {"8517", "Telephone sets, including smartphones", 18},
      {"8528", "Monitors and projectors, not incorporating television reception apparatus", 18},
      {"8703", "Motor cars and other motor vehicles", 28},
  };
  return codes;
}

std::vector<HsnInfo> searchHsnCodes(const QString& text) {
  if (text.isEmpty()) return hsnCodes();
  const QString wanted = text.toLower();
  std::vector<HsnInfo> found;
  for (const HsnInfo& entry : hsnCodes()) {
    // Matches anywhere, not only at the start: "17" finds 1701 and 8517, and "TEA", lowered to
    // "tea", finds 0902 and 2101. The codes are all digits, so only the description needs
    // lowering.
    if (entry.code.contains(wanted) || entry.description.toLower().contains(wanted)) found.push_back(entry);
  }
  return found;
}

}  // namespace morvado
