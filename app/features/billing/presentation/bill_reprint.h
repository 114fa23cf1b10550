// Prints a stored bill (live or archived) again on the receipt printer, over
// USB or Bluetooth LE, inside the printer bar's job tracking. With no printer
// it offers the bill's PDF instead; while the shop allows bills to be changed,
// the cashier may first correct the customer's name and phone, which are stored
// on the bill before it prints.
//
//   spawn(reprintBill(this, container, bill.id));
//
// Reports in the snack bar while `host` is shown; never fails to the caller.
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/task.h"

#include <QWidget>

#include <cstdint>

namespace morvado {

Task<void> reprintBill(QWidget* host, ProviderContainer& container, std::int64_t billId);

}  // namespace morvado
