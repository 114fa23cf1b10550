// The lines a waiter has picked for one table and not sent yet. Lines of the
// same item, the same set of add-ons (in any order) and exactly the same note
// are one line. Every change draws a fresh order id; an unchanged draft keeps
// its id, so sending it again is answered by the register, not placed twice.
//
//   WaiterOrderDraft draft;
//   draft.add(tea, {ginger}, QStringLiteral("Less sugar"), 2);
//   co_await client.sendOrder(table.id, draft.orderLines(), draft.orderId());
#pragma once

#include "domain/money.h"
#include "features/waiter/data/waiter_protocol.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace morvado {

struct WaiterDraftLine {
  WaiterMenuItem item;
  std::vector<WaiterModifier> modifiers;  // in the item's own order
  std::optional<QString> note;            // trimmed, none when blank
  double qty = 1;

  // Item id, "|", the add-on ids ascending joined by ",", "|", the note.
  QString key() const;
  // "Tea (+Ginger, +Honey)"
  QString label() const;
  double unitPrice() const;
  Money total() const;
  WaiterOrderLine orderLine() const;
};

class WaiterOrderDraft {
 public:
  WaiterOrderDraft();

  const std::vector<WaiterDraftLine>& lines() const { return lines_; }
  bool empty() const { return lines_.empty(); }
  const QString& orderId() const { return orderId_; }

  void add(const WaiterMenuItem& item, std::vector<WaiterModifier> modifiers = {},
           std::optional<QString> note = std::nullopt, double qty = 1);
  // Changes line `index` by `delta`; a line at 0 or below leaves the draft.
  void step(std::size_t index, double delta);

  // Over every line of the item, whatever its add-ons and note.
  double quantityOf(std::int64_t itemId) const;
  double units() const;
  Money total() const;
  std::vector<WaiterOrderLine> orderLines() const;

 private:
  std::vector<WaiterDraftLine> lines_;
  QString orderId_;
};

}  // namespace morvado
