// The routes for people who may manage the shop. A path below one of them
// ("/suppliers/7") is one too; a path that only starts with the same letters
// ("/suppliersx", "/items-x") is not.
#pragma once

#include <QString>

#include <optional>

namespace morvado {

// `path` without its query.
bool isAdminOnlyRoute(const QString& path);

// "Inventory" for "/items"; none for "/waiter-devices", sub-paths and every other path.
std::optional<QString> adminRouteLabel(const QString& path);

}  // namespace morvado
