/*
 * Turns the typed quantity texts into return lines for one bill. Each bill line is paired with the
 * text at the same index, the text is parsed, checked against the sold quantity, and priced by
 * SalesReturnService. The first line that fails ends the loop with a result holding only the
 * error, so lines built before it are dropped.
 */
#include "features/returns/presentation/returns_screen_lines.h"

#include <cmath>

namespace morvado {

namespace {

// Sold quantities and typed ones are the same decimals; this only absorbs the
// last bit of a double.
constexpr double kQuantitySlack = 1e-9;

}  // namespace

double returnQuantityOf(const QString& text) {
  QString typed = text.trimmed();
  typed.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  const double quantity = typed.toDouble(&ok);
  return ok && std::isfinite(quantity) ? quantity : 0;
}

ReturnLines returnLinesFor(const BillWithItems& bill, const QStringList& quantities) {
  ReturnLines built;
  for (std::size_t index = 0; index < bill.items.size(); ++index) {
    const BillItem& line = bill.items[index];
    const double quantity =
        index < static_cast<std::size_t>(quantities.size()) ? returnQuantityOf(quantities[static_cast<int>(index)]) : 0;
    // Blank, unreadable, zero and negative texts all mean that nothing of this line comes back.
    if (quantity <= 0) continue;
    if (quantity > line.quantity + kQuantitySlack) {
      return {.error = QStringLiteral("Return qty for ") + line.itemName + QStringLiteral(" exceeds sold qty")};
    }
    if (!line.itemId) {
      return {.error = QStringLiteral("Cannot return \"") + line.itemName + QStringLiteral("\" (no item linked)")};
    }
    std::optional<double> stockQty;
    // Stock goes back in proportion: a line of 2 that took 500 from stock gives back 500 * 1 / 2 =
    // 250 when 1 is returned.
    if (line.stockQty) stockQty = *line.stockQty * quantity / line.quantity;
    built.lines.push_back({.itemId = *line.itemId,
                           .billLineId = line.id,
                           .itemName = line.itemName,
                           .quantity = quantity,
                           .lineTotal = SalesReturnService::refundForLine(bill.bill, bill.items, line, quantity),
                           .hsnCode = line.hsnCode,
                           .taxPercent = line.taxPercent,
                           .stockQty = stockQty});
  }
  if (built.lines.empty()) built.error = QStringLiteral("Enter return quantity on at least one line");
  return built;
}

}  // namespace morvado
