// EstimateDraft: an estimate while it is being made, priced exactly as the
// register prices a cart (BillingState), except that tax always goes on top.
//
//   EstimateDraft draft;
//   draft.addItem(tea);                       // again: quantity 2
//   draft.addCustomLine({.name = "Fitting", .price = 250, .quantity = 1});
//   EstimateDraftTotals totals = draft.totals();
//   NewQuotation stored = draft.toQuotation(title, name, phone, validUntil);
#pragma once

#include "features/billing/data/billing_state.h"
#include "features/quotations/data/quotation_repository.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace morvado {

struct CustomEstimateLine {
  QString name;
  double price = 0;
  int quantity = 1;
  double taxPercent = 0;
};

// The totals of a draft's lines and order discount, worked out again at every call.
class EstimateDraftTotals {
 public:
  EstimateDraftTotals(std::vector<CartItem> lines, Money orderDiscount);

  Money subtotal() const { return cart_.subtotal(); }
  Money taxAmount() const { return cart_.taxAmount(); }
  Money totalDiscount() const { return cart_.totalDiscount(); }
  Money total() const { return cart_.total(); }

 private:
  BillingState cart_;
};

class EstimateDraft {
 public:
  const std::vector<CartItem>& lines() const { return lines_; }
  Money orderDiscount() const { return orderDiscount_; }
  // Custom items are made in this category (the catalogue's first, else 1).
  void setCustomCategory(std::int64_t categoryId) { customCategory_ = categoryId; }

  // One more of a catalogue item already on the draft, else a new line of 1.
  void addItem(const Item& item);
  // Always a new line, with the next custom id (−1, −2, ...).
  void addCustomLine(const CustomEstimateLine& line);
  // Above 0 the line takes it; 0 or below removes the line.
  void setQuantity(std::size_t index, double quantity);
  // The register's lines as they stand (tax then on top) and its bill discount.
  void copyCart(const BillingState& cart);

  EstimateDraftTotals totals() const { return {lines_, orderDiscount_}; }
  NewQuotation toQuotation(QString title, std::optional<QString> customerName, std::optional<QString> customerPhone,
                           std::optional<QDateTime> validUntil) const;

 private:
  std::vector<CartItem> lines_;
  Money orderDiscount_;
  std::int64_t nextCustomId_ = -1;
  std::int64_t customCategory_ = 1;
};

}  // namespace morvado
