/*
 * Creates the keeper of database file turns, with no turn taken yet.
 */
#include "core/services/database_file_turns.h"

namespace morvado {

const Provider<std::shared_ptr<DatabaseFileTurns>> databaseFileTurnsProvider{
    "databaseFileTurnsProvider", [](Ref&) { return std::make_shared<DatabaseFileTurns>(); }};

}  // namespace morvado
