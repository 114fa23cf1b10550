// A bill's tax shown as GST parts: integrated tax (IGST) between states, or
// central and state tax (CGST and SGST) halves within the shop's state. The
// caller decides which: the place of supply against the shop's state code.
#pragma once

#include "domain/money.h"

namespace morvado {

struct GstSplit {
  Money cgst;
  Money igst;
  Money sgst;
  bool operator==(const GstSplit&) const = default;
};

// Within the state the odd paisa goes to CGST; CGST plus SGST is the tax.
GstSplit splitGst(bool interState, Money tax);

}  // namespace morvado
