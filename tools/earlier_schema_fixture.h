// A register database as an earlier schema version left it, with sample rows,
// for trying the upgrade by hand and in tests. Which tables, columns and indexes
// a version had comes from the schema history of each table; a column stands
// with its current definition, except that the line tables declare quantity
// INTEGER and, before version 11, a non-null item_id.
//
// Every table gets two rows, with ids 3 and 7: the first with a value in every
// column, the second with NULL in every nullable column and 0 (or 10 and up for
// reals) in the numbers. Values differ from column to column, quantities are 1.5
// and 2.0, and each id column names row 3 or 7 of another table. The sequences
// of the AUTOINCREMENT tables stand at 9, as if the newest rows had been removed.
#pragma once

#include "core/database/app_database.h"

#include <QString>

namespace morvado {

inline constexpr int kFirstEarlierSchemaVersion = 1;
inline constexpr int kLastEarlierSchemaVersion = AppDatabase::schemaVersion - 1;

// Writes the fixture of `version` to `file`, which must not exist yet; returns
// how many tables it has. Throws with the reason when it cannot.
int writeEarlierSchemaFixture(int version, const QString& file);

}  // namespace morvado
