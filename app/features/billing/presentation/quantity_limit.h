// The most one line takes from a quantity field. More is a slip, such as a
// barcode typed into the field, not a sale: it is refused with a sentence.
#pragma once

#include <QString>

#include <optional>

namespace morvado {

inline constexpr double kMostLineQuantity = 100000;

// "At most 100000 kg on one line" for a quantity above the limit; none otherwise.
std::optional<QString> quantityLimitFault(double quantity, const QString& unitLabel);

}  // namespace morvado
