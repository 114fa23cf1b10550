// How a bill is named in lists, titles and messages: "Invoice INV/2025-26/0007"
// for a GST invoice, else "Bill #12", or "Bill #<id>" for an old bill without a number.
#pragma once

#include "core/database/generated/bills_table.h"

#include <QString>

namespace morvado {

QString formatBillLabel(const Bill& bill);

}  // namespace morvado
