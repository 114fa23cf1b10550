/*
 * Ties each kind of movement to the code kept in the database and to the label shown to people.
 * Both texts come from one table indexed by the enumeration's value, so the table, the enumeration
 * and values() must be changed together and in the same order.
 */
#include "features/inventory/data/stock_movement_type.h"

namespace morvado {

namespace {

struct TypeTexts {
  const char* storageCode;
  const char* label;
};

// In the order of the enumeration.
constexpr std::array<TypeTexts, 10> kTexts{{
    {"sale", "Sale"},
    {"void", "Bill voided"},
    {"return", "Sales return"},
    {"purchase", "Purchase received"},
    {"stock_in", "Stock in"},
    {"stock_out", "Stock out"},
    {"damage", "Damaged / expired"},
    {"count", "Physical count"},
    {"edit", "Edited in inventory"},
    {"import", "Imported"},
}};

}  // namespace

const std::array<StockMovementType, 10>& StockMovementType::values() {
  static const std::array<StockMovementType, 10> all{sale,     voided, saleReturn, purchase, stockIn,
                                                     stockOut, damage, count,      edit,     import};
  return all;
}

StockMovementType StockMovementType::fromStorage(const QString& code) {
  for (StockMovementType type : values()) {
    if (type.storageCode() == code) return type;
  }
  // A row with an unknown code still loads, as edit; its original code is then gone from the
  // value.
  return edit;
}

QString StockMovementType::storageCode() const { return QString::fromLatin1(kTexts[value_].storageCode); }

QString StockMovementType::label() const { return QString::fromUtf8(kTexts[value_].label); }

}  // namespace morvado
