// A stored bill as the roll PDF receipt the strict print mode prints, for
// sharing, saving or printing on another printer, and the file name it goes by.
//
//   QByteArray pdf = co_await buildBillReceiptPdf(container, stored.bill, stored.items);
//   QString name = billPdfFileName(stored.bill);   // "Bill_INV-24-25-0007.pdf"
#pragma once

#include "core/database/generated/bill_items_table.h"
#include "core/database/generated/bills_table.h"
#include "core/providers/provider_container.h"
#include "core/utils/task.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace morvado {

// Reads the profile, paper width, currency and footer now; the container may go before the task ends.
Task<QByteArray> buildBillReceiptPdf(ProviderContainer& container, Bill bill, std::vector<BillItem> items);

// "Bill_" + the invoice number, else the bill number, else the id, with every
// character but A-Z, a-z, 0-9, "_" and "-" made "-", + ".pdf".
QString billPdfFileName(const Bill& bill);

// The number a person knows the bill by: its invoice number (as written), else its bill number, else its id.
QString billDisplayNumber(const Bill& bill);

}  // namespace morvado
