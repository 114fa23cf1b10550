// What a saved bill offers when it could not be printed: the reason, and the
// bill's roll PDF to look at (and print from there) instead.
//
//   co_await showBillPdfOptions(screen, container, bill, items, QStringLiteral("No printer connected — the bill is saved."));
#pragma once

#include "core/database/generated/bill_items_table.h"
#include "core/database/generated/bills_table.h"
#include "core/providers/provider_container.h"
#include "core/utils/task.h"

#include <QString>
#include <QWidget>

#include <vector>

namespace morvado {

// Completes when the options are closed.
Task<void> showBillPdfOptions(QWidget* host, ProviderContainer& container, Bill bill, std::vector<BillItem> items,
                              QString reason);

}  // namespace morvado
