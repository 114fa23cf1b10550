#include "features/inventory/data/recipe.h"

#include <cmath>
#include <limits>

namespace morvado {

namespace {

// Absorbs the rounding of stock / quantity: 0.3 in stock at 0.1 a unit makes 3, not 2.
constexpr double kRatioSlack = 1e-9;

bool counts(const RecipeLine& line) { return !line.ingredient.unlimitedStock && line.quantity > 0; }

}  // namespace

std::optional<std::int64_t> Recipe::canMake() const {
  std::optional<double> fewest;
  for (const RecipeLine& line : lines) {
    if (!counts(line)) continue;
    const double stock = line.ingredient.stockQty;
    const double portions = stock <= 0 ? 0 : std::floor(stock / line.quantity + kRatioSlack);
    if (!fewest || portions < *fewest) fewest = portions;
  }
  if (!fewest) return std::nullopt;
  // A stock far beyond any count still gives a count.
  constexpr double kMost = static_cast<double>(std::numeric_limits<std::int64_t>::max());
  return *fewest >= kMost ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(*fewest);
}

std::optional<RecipeLine> Recipe::limitingLine() const {
  const RecipeLine* limiting = nullptr;
  double lowest = 0;
  for (const RecipeLine& line : lines) {
    if (!counts(line)) continue;
    const double ratio = line.ingredient.stockQty / line.quantity;
    if (limiting == nullptr || ratio < lowest) {
      limiting = &line;
      lowest = ratio;
    }
  }
  if (limiting == nullptr) return std::nullopt;
  return *limiting;
}

}  // namespace morvado
