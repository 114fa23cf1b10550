// What the returns screen submits: one return line per bill line with a
// quantity above 0, refunded at its share of the bill after the bill's
// discount. A line that cannot go back stops the whole submission.
//
//   ReturnLines built = returnLinesFor(loaded, {"0", "1"});
//   if (built.error) showAppSnackBar(*built.error, ...);
#pragma once

#include "features/billing/data/bill_with_items.h"
#include "features/billing/data/sales_return_service.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace morvado {

struct ReturnLines {
  std::vector<SalesReturnLineInput> lines;
  // The sentence to show; no lines go back when there is one.
  std::optional<QString> error;
};

// A quantity field's text, trimmed, with a comma read as the decimal point;
// 0 for text that is no number.
double returnQuantityOf(const QString& text);

// `quantities` holds one field text per bill line, in line order.
ReturnLines returnLinesFor(const BillWithItems& bill, const QStringList& quantities);

}  // namespace morvado
