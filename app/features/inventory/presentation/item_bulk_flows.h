// The items screen's two flows into and out of the items sheet. Both report
// only through snack bars and stop quietly once `screen` is gone.
//
//   spawn(runItemBulkImport(QPointer<QWidget>(this), &container));
//   spawn(runItemBulkExport(QPointer<QWidget>(this), &container, ItemExportFormat::csv));
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/task.h"
#include "features/inventory/data/item_import_plan.h"
#include "features/inventory/presentation/item_export_menu_button.h"

#include <QPointer>
#include <QWidget>

namespace morvado {

// File dialog, read and plan, preview, apply, then "Imported: …".
Task<void> runItemBulkImport(QPointer<QWidget> screen, ProviderContainer* container);
Task<void> runItemBulkExport(QPointer<QWidget> screen, ProviderContainer* container, ItemExportFormat format);

// "Imported: 3 new, 0 updated, 1 rows skipped"; orange when any row failed.
QString importOutcomeText(const ItemImportResult& result, int skippedRows);

}  // namespace morvado
