/*
 * Moves the attached scroll bar to a fractional offset, clamped to its range and rounded to a
 * whole step.
 */
#include "core/widgets/scroll_controller.h"

#include <algorithm>
#include <cmath>

namespace morvado {

void ScrollController::jumpTo(double offset) {
  if (!hasClients()) return;
  const double clamped = std::clamp(offset, minScrollExtent(), maxScrollExtent());
  bar_->setValue(static_cast<int>(std::lround(clamped)));
}

}  // namespace morvado
