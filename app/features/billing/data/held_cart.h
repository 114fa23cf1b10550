// HeldCart: a held_bills row (a parked bill or a table's open order) with its
// lines read back. A row whose text cannot be read keeps the reason: it lists
// as unreadable and is never recalled or settled as an empty cart.
//
//   HeldCart held = HeldCart::fromRow(row, liveItems);
//   if (!held.isReadable()) showAppSnackBar(..., held.readError());
#pragma once

#include "core/database/generated/held_bills_table.h"
#include "features/billing/data/held_cart_codec.h"

#include <QString>

#include <vector>

namespace morvado {

class HeldCart {
 public:
  // Reads the row's items_json with the live catalogue rows.
  static HeldCart fromRow(HeldBill row, const LiveItems& liveItems = {});

  const HeldBill& row() const { return row_; }
  bool isReadable() const { return readError_.isEmpty(); }
  // The sentence for the user when the row cannot be read; empty otherwise.
  const QString& readError() const { return readError_; }

  // Both throw HeldCartReadError when the row cannot be read.
  const std::vector<CartItem>& lines() const;
  // The line totals less the row's discount, not clamped.
  Money total() const;
  // The row's discount, read to the paisa.
  Money discount() const;

  // The same row read to the same lines (every field, live catalogue values
  // included), so a list of held carts that did not change is no change.
  bool operator==(const HeldCart& other) const;

 private:
  HeldCart(HeldBill row, std::vector<CartItem> lines);
  HeldCart(HeldBill row, QString readError);

  HeldBill row_;
  std::vector<CartItem> lines_;
  QString readError_;
};

}  // namespace morvado
