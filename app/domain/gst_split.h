// A bill's tax shown as GST parts: integrated tax (IGST) between states, or
// central and state tax (CGST and SGST) halves within the shop's state. The
// caller decides which: the place of supply against the shop's state code.
#pragma once

namespace morvado {

struct GstSplit {
  double cgst = 0;
  double igst = 0;
  double sgst = 0;
};

// Within the state the odd paisa goes to CGST, and CGST plus SGST is the tax rounded to the paisa.
GstSplit splitGst(bool interState, double tax);

}  // namespace morvado
