// DiningTable: one table of the shop's floor. The list of tables is kept as one
// JSON array in the preferences (dining_tables_notifier.h), one object a table:
//
//   {"id":"t1","name":"Table 1","occupied":false,"seats":4,"mergedInto":"t3"}
//
// "seats" and "mergedInto" are left out when the table has none.
#pragma once

#include <nlohmann/json.hpp>

#include <QString>

#include <optional>
#include <vector>

namespace morvado {

struct DiningTable {
  QString id;  // "t1".."t6" for the first tables, "t" + epoch milliseconds later
  QString name;
  bool occupied = false;
  std::optional<int> seats;
  // The host table this one is merged into; its orders are worked on there.
  std::optional<QString> mergedInto;

  bool operator==(const DiningTable&) const = default;

  nlohmann::ordered_json toJson() const;
  // "id" and "name" are required texts; a wrong type anywhere throws JsonFieldError.
  static DiningTable fromJson(const nlohmann::ordered_json& json);
};

// "Table 1 + Table 4": the host's name, then its guests' in list order.
QString mergedTablesLabel(const QString& hostId, const QString& hostName, const std::vector<DiningTable>& tables);

}  // namespace morvado
