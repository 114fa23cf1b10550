#include "features/kitchen/data/dining_tables_notifier.h"

#include "core/logging/app_log.h"
#include "core/utils/json_field.h"
#include "core/utils/json_text.h"

#include <stdexcept>
#include <utility>

namespace morvado {

namespace {

using Json = nlohmann::ordered_json;

// The stored list, or none when it cannot be read (then nothing is written over it).
std::optional<std::vector<DiningTable>> readTables(const QString& text) {
  const Json json = Json::parse(text.toStdString(), nullptr, false);
  if (json.is_discarded() || !json.is_array()) return std::nullopt;
  std::vector<DiningTable> tables;
  try {
    for (const Json& table : json) tables.push_back(DiningTable::fromJson(table));
  } catch (const JsonFieldError&) {
    return std::nullopt;
  }
  return tables;
}

QString tablesText(const std::vector<DiningTable>& tables) {
  Json json = Json::array();
  for (const DiningTable& table : tables) json.push_back(table.toJson());
  return jsonText(json);
}

}  // namespace

DiningTablesNotifier::DiningTablesNotifier(std::shared_ptr<Preferences> preferences)
    : StateNotifier({}), preferences_(std::move(preferences)) {
  spawn(load(this, lifetimeWatch(), loaded_));
}

std::vector<DiningTable> DiningTablesNotifier::defaultTables() {
  std::vector<DiningTable> tables;
  for (int number = 1; number <= 6; ++number) {
    tables.push_back({.id = QStringLiteral("t%1").arg(number), .name = QStringLiteral("Table %1").arg(number)});
  }
  return tables;
}

Task<void> DiningTablesNotifier::load(DiningTablesNotifier* self, LifetimeWatch alive, Completer<void> done) {
  auto preferences = self->preferences_;
  std::vector<DiningTable> tables = defaultTables();
  try {
    co_await preferences->load();
    const std::optional<QString> stored = preferences->getString(QString::fromLatin1(kDiningTablesKey));
    if (!stored || stored->isEmpty()) {
      co_await preferences->setString(QString::fromLatin1(kDiningTablesKey), tablesText(tables));
    } else if (std::optional<std::vector<DiningTable>> read = readTables(*stored); read && !read->empty()) {
      tables = std::move(*read);
    }
  } catch (...) {
    AppLog::w(QStringLiteral("The dining tables could not be read; the six default tables are shown"),
              std::current_exception());
  }
  if (alive.alive()) self->setState(std::move(tables));
  done.complete();
}

Task<void> DiningTablesNotifier::setOccupied(QString tableId, bool occupied) {
  return change(this, lifetimeWatch(), [tableId, occupied](const DiningTable& table) {
    DiningTable changed = table;
    if (table.id == tableId) changed.occupied = occupied;
    return changed;
  });
}

Task<void> DiningTablesNotifier::relinkMerged(QString fromHost, std::optional<QString> toHost) {
  return change(this, lifetimeWatch(), [fromHost, toHost](const DiningTable& table) {
    DiningTable changed = table;
    if (table.mergedInto == fromHost) changed.mergedInto = toHost;
    return changed;
  });
}

Task<void> DiningTablesNotifier::change(DiningTablesNotifier* self, LifetimeWatch alive, Change change) {
  Completer<void> loaded = self->loaded_;
  co_await loaded.task();
  if (!alive.alive()) co_return;
  std::vector<DiningTable> tables;
  for (const DiningTable& table : self->state()) tables.push_back(change(table));
  self->setState(tables);
  auto preferences = self->preferences_;
  const bool written = co_await preferences->setString(QString::fromLatin1(kDiningTablesKey), tablesText(tables));
  if (!written) throw std::runtime_error("The dining tables could not be saved.");
}

}  // namespace morvado
