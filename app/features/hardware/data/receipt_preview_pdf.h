// The roll PDF of a bill exactly as strict mode would print it now: the shop
// profile, receipt format and categories, paper width, currency and footer as
// they stand in the register's settings.
//
//   QByteArray pdf = co_await buildReceiptPdf(container, bill, items);
#pragma once

#include "core/database/generated/bill_items_table.h"
#include "core/database/generated/bills_table.h"
#include "core/providers/provider_container.h"
#include "core/utils/task.h"

#include <QByteArray>

#include <vector>

namespace morvado {

// Reads the settings at once; the database (for categories) and the fonts' errors reach the caller.
Task<QByteArray> buildReceiptPdf(ProviderContainer& container, Bill bill, std::vector<BillItem> items);

}  // namespace morvado
