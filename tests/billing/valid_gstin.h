// A valid GSTIN from its first fourteen characters: the check character is computed, not typed.
#pragma once

#include "domain/gst_identification_number.h"

#include <QString>

namespace morvado::testing {

inline QString gstinOf(const QString& firstFourteen) { return firstFourteen + gstinCheckCharacter(firstFourteen); }

}  // namespace morvado::testing
