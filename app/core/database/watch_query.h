// A watch query: a stream that runs a select when listened to, and again after
// every typed write or commit that tells one of the tables it reads. Writes that
// come in while it runs make it run once more after. Ending the subscription
// stops it.
#pragma once

#include "core/database/database_connection.h"
#include "core/database/query_row.h"
#include "core/utils/stream.h"

#include <memory>
#include <set>
#include <vector>

namespace morvado {

Stream<std::vector<QueryRow>> watchQuery(std::shared_ptr<DatabaseConnection> connection, SqlStatement statement,
                                         std::set<QString> tables);

}  // namespace morvado
