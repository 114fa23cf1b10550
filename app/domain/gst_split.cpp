#include "domain/gst_split.h"

#include "core/utils/money.h"

namespace morvado {

GstSplit splitGst(bool interState, double tax) {
  if (interState) return {.cgst = 0, .igst = tax, .sgst = 0};
  const double central = roundMoney(tax / 2);
  return {.cgst = central, .igst = 0, .sgst = roundMoney(tax - central)};
}

}  // namespace morvado
