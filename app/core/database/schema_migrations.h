// The upgrade of a file written at an earlier schema version to the current one.
// The steps run in a fixed order, each one whose test on the stored version
// holds. A step creates whole tables with their current definitions, adds
// columns with their current definitions (a column that is there already is
// skipped), adds indexes, fixes data, or, once, rebuilds the three line tables.
//
// Each step runs in its own transaction, which also writes the version the step
// brings the file to: a step that fails, or a process killed in the middle of one,
// leaves the file whole at the version before that step, and the next open goes
// on from there. Foreign keys stay off throughout. Runs on the database's worker,
// inside the open.
#pragma once

namespace morvado {

class SqliteSession;

// Brings a file stored at `storedVersion` (1 to targetVersion - 1) to `targetVersion`.
void upgradeSchema(SqliteSession& session, int storedVersion, int targetVersion);

}  // namespace morvado
