// The counter's "print last bill" (Ctrl+P in scanner mode): reprints the
// newest live bill, voided or not; archived bills are not looked at.
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/task.h"

#include <QWidget>

namespace morvado {

// Never fails to its caller; reprintBill reports once there is a bill.
Task<void> printLastBill(QWidget* host, ProviderContainer& container);

}  // namespace morvado
