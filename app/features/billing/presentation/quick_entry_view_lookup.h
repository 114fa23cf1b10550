// The item a code typed into quick entry names, read from the database so it
// sees the catalogue as it is now. Several items may share a code or a name
// fragment: the first in the catalogue's order wins (sort order, then id).
#pragma once

#include "core/database/app_database.h"
#include "core/database/generated/items_table.h"
#include "core/utils/task.h"
#include "features/hardware/data/barcode_scan_service.h"

#include <QString>

#include <memory>
#include <optional>

namespace morvado {

// By code, else by id when the text is a whole number, else the first item
// whose name contains the text (LIKE, any letter case for ASCII).
Task<std::optional<Item>> findItemForTypedCode(std::shared_ptr<AppDatabase> database, QString code);

// The shots' answer to a product found online: not imported, as if the cashier
// cancelled, so a drawing never waits for a dialog.
Task<std::optional<OffImportResult>> declineOnlineImport(std::int64_t categoryId, OffProduct product);

}  // namespace morvado
