// StockMovementType: the kinds of stock movement, each stored in
// stock_movements.type by its storage code and shown by its label.
//
//   StockMovementType type = StockMovementType::fromStorage(row.type);   // unknown codes read as edit
//   QString label = type.label();                                        // "Sales return"
#pragma once

#include <QString>

#include <array>

namespace morvado {

class StockMovementType {
 public:
  enum Value { sale, voided, saleReturn, purchase, stockIn, stockOut, damage, count, edit, import };

  constexpr StockMovementType(Value value) : value_(value) {}  // NOLINT: a value is a type

  static const std::array<StockMovementType, 10>& values();
  // The first type whose storage code is `code`; edit when none is.
  static StockMovementType fromStorage(const QString& code);

  QString storageCode() const;
  QString label() const;

  constexpr operator Value() const { return value_; }  // NOLINT: switch over it

 private:
  Value value_;
};

}  // namespace morvado
