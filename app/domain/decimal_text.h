// Exact decimal numbers as people and files write them, for Money (two decimals) and Quantity (three).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace morvado {

// "12", "12.5", "-0.05", ".5", "12.": digits, one optional '-' in front, at most one '.', at most `decimals`
// decimals; the value times 10^decimals, within `maxScaled` either way. Anything else (blanks, "1e3", "1,000",
// letters) is none.
std::optional<std::int64_t> parseScaledDecimal(std::string_view text, int decimals, std::int64_t maxScaled);

// Whether a double holds no more than `decimals` decimals, as far as its binary form can tell: 0.1 + 0.2 has one,
// 10.005 has three. Not finite: false.
bool hasAtMostDecimals(double value, int decimals);

}  // namespace morvado
