/*
 * Rounds one half of the tax and gets the other by subtraction, so 5 paise become 3 and 2.
 */
#include "domain/gst_split.h"

namespace morvado {

GstSplit splitGst(bool interState, Money tax) {
  if (interState) return {.igst = tax};
  const Money central = tax.timesRatio(1, 2);
  return {.cgst = central, .sgst = tax - central};
}

}  // namespace morvado
