// Whether the shop's country is India, as checkout, the cart's pay actions and
// the table settle flow read it to offer "UPI" (a loose reading: "IN" and any
// country text containing "india" count).
#pragma once

#include <QString>

namespace morvado {

bool isIndianRegion(const QString& country);

}  // namespace morvado
