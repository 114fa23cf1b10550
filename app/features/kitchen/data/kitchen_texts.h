// The short texts the table and kitchen screens share: a quantity ("2", "2.5"),
// how long a table has run ("just now", "45 min", "1 h 5 min") and a ticket's
// lines in one line ("2× Masala Dosa, 1× Tea").
#pragma once

#include "features/billing/data/cart_item.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace morvado {

// A whole number without decimals, any other in its shortest exact form.
QString kitchenQuantityText(double quantity);
// Whole minutes from `since` to `now`; empty without a time, "just now" under a minute (or ahead of now).
QString runningSinceText(const std::optional<QDateTime>& since, const QDateTime& now);
// "<qty>× <name>" per line, joined by ", "; quantities without their sign.
QString kotSummaryText(const std::vector<CartItem>& lines);

}  // namespace morvado
