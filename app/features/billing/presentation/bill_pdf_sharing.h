// A stored bill offered as its roll PDF receipt: shared with the desktop (the
// file goes to a temporary folder and opens in the computer's PDF program,
// from where it can be mailed or sent), saved where the cashier chooses, or
// printed through the system print dialog. Opened when there is no receipt
// printer, by reprint, checkout and table billing.
//
//   co_await shareBillPdf(screen, container, billId, QStringLiteral("No printer connected."));
//
// Messages show only while `host` is still shown; nothing fails to the caller.
#pragma once

#include "core/database/generated/bill_items_table.h"
#include "core/database/generated/bills_table.h"
#include "core/providers/provider_container.h"
#include "core/utils/task.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

namespace morvado {

// Loads the bill (live or archived) and opens the options; a bill that is not there does nothing.
Task<void> shareBillPdf(QWidget* host, ProviderContainer& container, std::int64_t billId,
                        std::optional<QString> reason = std::nullopt);

// The options sheet over `host`, then the chosen action.
Task<void> showBillPdfOptions(QWidget* host, ProviderContainer& container, Bill bill, std::vector<BillItem> items,
                              std::optional<QString> reason);

}  // namespace morvado
