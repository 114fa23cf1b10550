// The pieces every report statement shares: the counted-bill test, amounts summed in whole paise inside SQL, and
// reading a result value whatever SQLite returned it as (an integer or a real; NULL as nothing or zero).
//
//   "SELECT SUM(" + paiseOf("total_amount") + ") FROM bills WHERE " + countedBill("b")
//   Money revenue = Money::fromPaise(integerValue(row[0]));
#pragma once

#include "core/database/sql_amounts.h"
#include "core/database/sql_value.h"
#include "domain/money.h"
#include "features/reports/data/report_range.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace morvado {

// A bill that counts in sales: its status is not exactly "voided" (NULL and any other text count).
QString countedBill(const QString& alias = QString());

// A union of the counted bills of a range, live then archived (alias b; bound with rangeArguments).
QString countedBillsUnion(const QString& columns);
// The same for their lines (alias l, the bill b).
QString countedLinesUnion(const QString& columns);

// The range's bounds once for each branch of a union: from, to, from, to, ...
std::vector<SqlValue> rangeArguments(const ReportRange& range, int branches = 2);

std::int64_t integerValue(const SqlValue& value);
double realValue(const SqlValue& value);
// A REAL rupee column to the paisa; NULL is zero.
Money moneyValue(const SqlValue& value);
std::optional<QString> textValue(SqlValue& value);

}  // namespace morvado
