/*
 * Holds the floor's tables in memory and mirrors them as JSON text in the preferences.
 * Construction starts a load that settles on the stored list or six defaults, and each edit waits
 * for it to end. An edit then builds a new list from the current state, publishes it and writes it
 * out. A stored list that could not be read is remembered by the load, and the first edit copies
 * it to a separate key before writing over it.
 */
#include "features/kitchen/data/dining_tables_notifier.h"

#include "core/logging/app_log.h"
#include "core/utils/json_field.h"
#include "core/utils/json_text.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace morvado {

namespace {

using Json = nlohmann::ordered_json;

// The stored list, or none when it cannot be read.
std::optional<std::vector<DiningTable>> readTables(const QString& text) {
  // The last argument turns parse exceptions off; bad text gives a discarded value, which the next
  // line tests.
  const Json json = Json::parse(text.toStdString(), nullptr, false);
  if (json.is_discarded() || !json.is_array()) return std::nullopt;
  std::vector<DiningTable> tables;
  try {
    // One bad entry rejects the whole list: with nine good tables and one lacking a name, the
    // result is none. A partial list would otherwise lose that table at the next save.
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

DiningTablesNotifier::DiningTablesNotifier(std::shared_ptr<Preferences> preferences, std::shared_ptr<Clock> clock)
    : StateNotifier({}), preferences_(std::move(preferences)), clock_(std::move(clock)) {
  // The load can outlast this object, so it gets a lifetime watch and its own copy of the
  // completer. Until it finishes, the state is the empty list.
  spawn(load(this, lifetimeWatch(), loaded_));
}

std::vector<DiningTable> DiningTablesNotifier::defaultTables() {
  std::vector<DiningTable> tables;
  for (int number = 1; number <= 6; ++number) {
    tables.push_back({.id = QStringLiteral("t%1").arg(number), .name = QStringLiteral("Table %1").arg(number)});
  }
  return tables;
}

Task<void> DiningTablesNotifier::loaded() const { return loaded_.task(); }

Task<void> DiningTablesNotifier::load(DiningTablesNotifier* self, LifetimeWatch alive, Completer<void> done) {
  auto preferences = self->preferences_;
  std::vector<DiningTable> tables = defaultTables();
  std::optional<QString> unreadable;
  try {
    co_await preferences->load();
    const std::optional<QString> stored = preferences->getString(QString::fromLatin1(kDiningTablesKey));
    if (!stored || stored->isEmpty()) {
      // With nothing stored, the defaults are written at once. They are shown even if this write
      // fails.
      co_await preferences->setString(QString::fromLatin1(kDiningTablesKey), tablesText(tables));
    } else if (std::optional<std::vector<DiningTable>> read = readTables(*stored); !read) {
      // The raw text is kept so that a later edit can store it aside unchanged.
      unreadable = stored;
      AppLog::w(QStringLiteral("The dining tables could not be read; the six default tables are shown and the "
                               "stored list is kept under ") +
                QString::fromLatin1(kUnreadableDiningTablesKey));
    } else if (!read->empty()) {
      // A stored list without tables leaves the defaults standing, so removing the last table
      // brings the six back at the next load.
      tables = std::move(*read);
    }
  } catch (...) {
    AppLog::w(QStringLiteral("The dining tables could not be read; the six default tables are shown"),
              std::current_exception());
  }
  // The notifier may have gone during the awaits above; self is touched only while it lives.
  if (alive.alive()) {
    self->unreadable_ = std::move(unreadable);
    self->setState(std::move(tables));
  }
  // Reached after failures too, and when the notifier has gone; otherwise edits waiting on it
  // would hang. It comes last so that they find both the state and the unreadable text in place.
  done.complete();
}

Task<void> DiningTablesNotifier::addTable(QString name, std::optional<int> seats) {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) return change(this, lifetimeWatch(), {});
  // The clock is read at the call, not after the load. A time of 1700000000000 gives
  // "t1700000000000", well apart from the default ids t1 to t6.
  const QString id = QStringLiteral("t%1").arg(clock_->nowMillis());
  return change(this, lifetimeWatch(), [id, trimmed, seats](const std::vector<DiningTable>& tables) {
    std::vector<DiningTable> changed = tables;
    changed.push_back({.id = id, .name = trimmed, .seats = seats});
    return changed;
  });
}

Task<void> DiningTablesNotifier::updateTable(QString tableId, QString name, std::optional<int> seats) {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) return change(this, lifetimeWatch(), {});
  return changeEach([tableId, trimmed, seats](DiningTable& table) {
    // An unknown id alters no table, yet the list is still published and written. Passing no seats
    // clears the stored count.
    if (table.id != tableId) return;
    table.name = trimmed;
    table.seats = seats;
  });
}

Task<void> DiningTablesNotifier::removeTable(QString tableId) {
  return change(this, lifetimeWatch(), [tableId](const std::vector<DiningTable>& tables) {
    std::vector<DiningTable> kept;
    // Only the table itself goes: guests merged into it keep pointing at its id until relinkMerged
    // changes them.
    std::copy_if(tables.begin(), tables.end(), std::back_inserter(kept),
                 [&](const DiningTable& table) { return table.id != tableId; });
    return kept;
  });
}

Task<void> DiningTablesNotifier::setOccupied(QString tableId, bool occupied) {
  return changeEach([tableId, occupied](DiningTable& table) {
    if (table.id == tableId) table.occupied = occupied;
  });
}

Task<void> DiningTablesNotifier::setMergedInto(QString tableId, std::optional<QString> hostId) {
  return changeEach([tableId, hostId](DiningTable& table) {
    if (table.id == tableId) table.mergedInto = hostId;
  });
}

Task<void> DiningTablesNotifier::relinkMerged(QString fromHost, std::optional<QString> toHost) {
  return changeEach([fromHost, toHost](DiningTable& table) {
    // Moving from t3 to t5 turns each "t3" link into "t5"; with no new host, those guests stand
    // alone again.
    if (table.mergedInto == fromHost) table.mergedInto = toHost;
  });
}

Task<void> DiningTablesNotifier::changeEach(std::function<void(DiningTable&)> change) {
  return DiningTablesNotifier::change(this, lifetimeWatch(),
                                      [change = std::move(change)](const std::vector<DiningTable>& tables) {
                                        // Edits work on a copy, so the current state stays as it
                                        // was until change() publishes the result.
                                        std::vector<DiningTable> changed = tables;
                                        for (DiningTable& table : changed) change(table);
                                        return changed;
                                      });
}

// An empty change does nothing at all (a blank name).
Task<void> DiningTablesNotifier::change(DiningTablesNotifier* self, LifetimeWatch alive, Change change) {
  // Copied before the wait, because self may be gone by the time the load ends.
  Completer<void> loaded = self->loaded_;
  co_await loaded.task();
  if (!alive.alive() || !change) co_return;
  // Nothing suspends between reading the state and setting it, so edits that waited together each
  // build on the one before and none is lost.
  std::vector<DiningTable> tables = change(self->state());
  // Published before it is written: if saving fails, the caller gets an exception but the state
  // keeps the change.
  self->setState(tables);
  // The shared pointer keeps the preferences alive for the writes even if the notifier goes
  // meanwhile.
  auto preferences = self->preferences_;
  if (const std::optional<QString> unreadable = self->unreadable_) {
    // Nothing the shop once stored is written over: the unreadable list goes aside first.
    const bool keptAside = co_await preferences->setString(QString::fromLatin1(kUnreadableDiningTablesKey), *unreadable);
    // Throwing here leaves the main key untouched and the unreadable text remembered, so the next
    // edit tries again.
    if (!keptAside) throw std::runtime_error("The dining tables could not be saved.");
    // Cleared only after the copy is stored, so later edits skip this step.
    if (alive.alive()) self->unreadable_.reset();
  }
  const bool written = co_await preferences->setString(QString::fromLatin1(kDiningTablesKey), tablesText(tables));
  if (!written) throw std::runtime_error("The dining tables could not be saved.");
}

const StateNotifierProvider<DiningTablesNotifier> diningTablesProvider{
    "diningTablesProvider", [](Ref& ref) {
      return std::make_shared<DiningTablesNotifier>(ref.read(preferencesProvider), ref.read(clockProvider));
    }};

}  // namespace morvado
