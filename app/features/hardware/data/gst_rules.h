// The GST rules a receipt reads: whether a GSTIN is well formed (with its check
// character), the state it belongs to, the place-of-supply label and the split
// of a bill's tax into central and state tax or integrated tax.
//
//   isValidGstin(QStringLiteral("33ABCDE1234F1Z7"))   == true
//   placeOfSupplyLabel(QStringLiteral("33"))          == "33-Tamil Nadu"
//   splitGst(false, 0.05)                             == {.cgst = 0.03, .igst = 0, .sgst = 0.02}
#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace morvado {

// The GST state codes and their names, in the order the state pickers show them.
const std::vector<std::pair<QString, QString>>& gstStateNames();

bool isValidGstin(const std::optional<QString>& text);
// The first two characters of the trimmed GSTIN when it is valid.
std::optional<QString> stateCodeFromGstin(const std::optional<QString>& text);
// "33-Tamil Nadu" for a known code, else empty text.
QString placeOfSupplyLabel(const std::optional<QString>& code);

struct GstSplit {
  double cgst = 0;
  double igst = 0;
  double sgst = 0;
  bool operator==(const GstSplit&) const = default;
};

// Inside one state an odd paisa goes to CGST; the two halves add up to the tax.
GstSplit splitGst(bool interState, double tax);

}  // namespace morvado
