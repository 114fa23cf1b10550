// The stock list as CSV: one row per item with its category, unit, stock,
// low-stock level, cost and status, as the stock screen exports it.
//
//   QString csv = stockCsv(trackedItems, {{1, "Dairy"}});   // rows end in CR LF, none after the last
#pragma once

#include "core/database/generated/items_table.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <map>
#include <vector>

namespace morvado {

QString stockCsv(const std::vector<Item>& items, const std::map<std::int64_t, QString>& categoryNames);

// "stock_<yyyyMMdd>.csv" for the given local date.
QString stockCsvFileName(const QDate& date);

}  // namespace morvado
