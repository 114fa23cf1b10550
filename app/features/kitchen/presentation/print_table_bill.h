// The table's bill before payment (the guests asked for it): the kitchen is
// sent what it has not had, beside the bill and never waited for; the pre-bill
// prints under the number the table keeps until checkout, or its PDF is
// offered when there is no printer or the print failed; the table's stage
// turns billed. True when the bill was produced and marked printed. Reports in
// the snack bar; never throws.
//
//   spawn(printTableBill(screen, container, table->id));   // F6, the "Bill" button, the table menus
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/task.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace morvado {

Task<bool> printTableBill(QPointer<QWidget> context, ProviderContainer& container, QString tableId);

}  // namespace morvado
