/*
 * Adds up the sent quantities per item name, then walks the current lines in order and keeps what
 * that balance does not cover.
 */
#include "features/kitchen/data/kot_delta.h"

#include <QHash>
#include <QString>

#include <algorithm>

namespace morvado {

namespace {

// Below this an unsent quantity is rounding, not food.
constexpr double kNothingLeft = 0.0001;

}  // namespace

std::vector<CartItem> kotDelta(const std::vector<CartItem>& sentLines, const std::vector<CartItem>& currentLines) {
  QHash<QString, double> sent;
  for (const CartItem& line : sentLines) sent[line.item.name] += line.quantity;
  std::vector<CartItem> unsent;
  for (const CartItem& line : currentLines) {
    // A reference, so what this line uses up is gone for a later line of the same name: 3 sent
    // against lines of 2 and 2 leaves 0 and 1.
    double& alreadySent = sent[line.item.name];
    const double used = std::min(alreadySent, line.quantity);
    alreadySent -= used;
    const double left = line.quantity - used;
    if (left > kNothingLeft) unsent.push_back(line.copyWith({.quantity = left}));
  }
  return unsent;
}

}  // namespace morvado
