// The common Indian HSN headings a small shop or restaurant sells under, with
// their GST rate, for the item editor's HSN search.
//
//   std::vector<HsnInfo> found = searchHsnCodes("water");   // 2201 and 2202
#pragma once

#include <QString>

#include <vector>

namespace morvado {

struct HsnInfo {
  QString code;  // four digits; leading zeros matter
  QString description;
  double gstRate = 0;  // percent

  bool operator==(const HsnInfo&) const = default;
};

// The built-in list, in the order results are shown.
const std::vector<HsnInfo>& hsnCodes();

// The entries whose code, or lower-cased description, contains the text
// lower-cased; the text is taken as typed (blanks count), empty gives all.
std::vector<HsnInfo> searchHsnCodes(const QString& text);

}  // namespace morvado
