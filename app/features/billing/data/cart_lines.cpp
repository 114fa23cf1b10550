/*
 * Builds items for typed lines, folds add-ons into an item's name and price, and merges two lists
 * of lines. The folding affects the merge: add-ons change the name, so an item with add-ons and
 * the same item without them stay on separate lines.
 */
#include "features/billing/data/cart_lines.h"

#include <QStringList>

#include <algorithm>

namespace morvado {

Item customCartItem(std::int64_t id, const QString& name, double price, double taxPercent, std::int64_t categoryId) {
  return Item{
      .id = id,
      .name = name,
      .categoryId = categoryId,
      .price = price,
      .taxPercent = taxPercent,
      .isActive = true,
      .sellUnit = QStringLiteral("NOS"),
  };
}

bool isCustomCartLine(const CartItem& line) { return line.item.id < 1; }

Item itemWithModifiers(const Item& item, const std::vector<CartModifier>& modifiers) {
  if (modifiers.empty()) return item;
  QStringList names;
  double extras = 0;
  for (const CartModifier& modifier : modifiers) {
    names.append(modifier.name);
    extras += modifier.extraPrice;
  }
  Item priced = item;
  // Names are joined in list order, so the same add-ons chosen in another order give another name
  // and do not merge.
  priced.name = item.name + QStringLiteral(" (+") + names.join(QStringLiteral(", +")) + QLatin1Char(')');
  priced.price = item.price + extras;
  return priced;
}

std::vector<CartItem> mergeCartLines(const std::vector<CartItem>& existing, const std::vector<CartItem>& incoming) {
  std::vector<CartItem> merged;
  merged.reserve(existing.size() + incoming.size());
  merged.insert(merged.end(), existing.begin(), existing.end());
  for (const CartItem& line : incoming) {
    // A match takes only the quantity from the incoming line: 2 held and 3 incoming give 5 at the
    // held line's price.
    const auto same =
        line.item.id < 1 ? merged.end() : std::find_if(merged.begin(), merged.end(), [&line](const CartItem& held) {
          return held.item.id == line.item.id && held.item.name == line.item.name;
        });
    if (same == merged.end()) {
      merged.push_back(line);
    } else {
      *same = same->copyWith({.quantity = same->quantity + line.quantity});
    }
  }
  return merged;
}

}  // namespace morvado
