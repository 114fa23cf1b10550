#include "features/billing/data/held_cart.h"

#include <utility>

namespace morvado {

HeldCart::HeldCart(HeldBill row, std::vector<CartItem> lines) : row_(std::move(row)), lines_(std::move(lines)) {}

HeldCart::HeldCart(HeldBill row, QString readError) : row_(std::move(row)), readError_(std::move(readError)) {}

HeldCart HeldCart::fromRow(HeldBill row, const LiveItems& liveItems) {
  try {
    std::vector<CartItem> lines = HeldCartCodec::decode(row.itemsJson, liveItems);
    return HeldCart(std::move(row), std::move(lines));
  } catch (const HeldCartReadError& error) {
    return HeldCart(std::move(row), QString::fromUtf8(error.what()));
  }
}

const std::vector<CartItem>& HeldCart::lines() const {
  if (!isReadable()) throw HeldCartReadError(readError_.toStdString());
  return lines_;
}

double HeldCart::total() const { return HeldCartCodec::total(lines(), row_.discount); }

}  // namespace morvado
