// The rows that writes changed, by table, as SQLite's update hook names them:
// each table with the ids of its inserted, updated and deleted rows, or with
// its rows unknown (more than a watch would rather read again one by one, or
// a statement that changed rows the hook does not name, such as a DELETE of a
// whole table). A watch of a few rows of a big table reads only those again.
//
//   ChangedRows changed;
//   changed.add("items", 42);
//   if (const std::set<std::int64_t>* ids = changed.knownRows("items")) refresh(*ids); else readAll();
#pragma once

#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <set>

namespace morvado {

class ChangedRows {
 public:
  // Past this many rows of one table they count as unknown: reading the table again is cheaper.
  static constexpr std::size_t kMostRowsKept = 512;

  void add(const QString& table, std::int64_t id);
  // Every table's rows unknown, from here on until taken.
  void loseTrack() { lost_ = true; }
  void merge(const ChangedRows& other);
  bool empty() const { return !lost_ && tables_.empty(); }

  // The ids of the rows of `table` that changed, when all of them are known; none otherwise. An empty set: no
  // row of it changed.
  const std::set<std::int64_t>* knownRows(const QString& table) const;

 private:
  // A table whose rows are unknown holds none.
  std::map<QString, std::optional<std::set<std::int64_t>>> tables_;
  bool lost_ = false;
};

}  // namespace morvado
