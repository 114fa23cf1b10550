// The sales report the backup section exports: every live bill, oldest first,
// then every archived bill likewise, one CSV row each.
//
//   QString csv = co_await salesReportCsv(container.read(appDatabaseProvider));
#pragma once

#include "core/database/app_database.h"
#include "core/utils/task.h"

#include <QDateTime>
#include <QString>

#include <memory>

namespace morvado {

// "sales_report_yyyyMMdd_HHmmss.csv"
QString salesReportFileName(const QDateTime& now);

// Header "Bill ID", "Date" (yyyy-MM-dd HH:mm, local time), "Amount", "Tax",
// "Discount", "Payment Mode", "Customer" (empty when none).
Task<QString> salesReportCsv(std::shared_ptr<AppDatabase> database);

}  // namespace morvado
