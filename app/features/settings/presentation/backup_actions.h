// The backup and sales-export actions the settings offer in more than one
// place (the backup section, the archive block's advice). Each asks where to
// save, does the work off the UI thread and reports to the user itself.
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/task.h"

#include <QPointer>
#include <QWidget>

namespace morvado {

// A full copy of the database into the file the user chooses.
Task<void> backUpDatabaseToChosenFile(QPointer<QWidget> context, ProviderContainer* container);

// The sales report CSV ("Export Sales Report CSV").
Task<void> exportSalesReport(QPointer<QWidget> context, ProviderContainer* container);

}  // namespace morvado
