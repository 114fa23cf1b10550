// The sales report as CSV ("Export sales CSV" of the bill-archive block): every
// bill, live and archived, into the file the owner chooses. It asks where to
// save, does the work off the UI thread and reports to the user itself.
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/task.h"

#include <QPointer>
#include <QWidget>

namespace morvado {

Task<void> exportSalesReport(QPointer<QWidget> context, ProviderContainer* container);

}  // namespace morvado
