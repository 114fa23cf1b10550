/*
 * Stores unpaid carts as held_bills rows and turns those rows back into HeldCart values. Lines go
 * in as encoded text; on the way out heldCartsOf gathers the catalogue ids from the text, reads
 * those items in batches and decodes each row against them. Saving a table's session and reserving
 * its bill number depend on what is stored, so each reads and writes in one transaction. A row
 * without a table id is a parked bill. The providers at the end lead from the database to the
 * repository, the live list and its parked part.
 */
#include "features/billing/data/held_bills_repository.h"

#include "core/database/generated/items_table.h"

#include <algorithm>
#include <set>
#include <utility>

namespace morvado {

namespace {

// Bound values per look-up, well below every SQLite's limit.
constexpr std::size_t kIdsPerQuery = 500;

// The catalogue ids of the lines of every readable row.
std::vector<std::int64_t> catalogueIdsOf(const std::vector<HeldBill>& rows) {
  // The set drops repeats, so an item on several bills is looked up once: lines with ids 7, 3, 7
  // and 0 give 3 and 7.
  std::set<std::int64_t> ids;
  for (const HeldBill& row : rows) {
    try {
      // The whole text is decoded before the first line is visited, so a row that fails adds no
      // ids at all.
      for (const CartItem& line : HeldCartCodec::decode(row.itemsJson)) {
        if (line.item.id > 0) ids.insert(line.item.id);
      }
    } catch (const HeldCartReadError&) {
      // The row lists as unreadable; it has no lines to refresh.
    }
  }
  return {ids.begin(), ids.end()};
}

// One query per few hundred ids, none when there are none.
Task<LiveItems> liveItemsOf(DatabaseExecutor executor, std::shared_ptr<AppDatabase> database,
                            std::vector<std::int64_t> ids) {
  LiveItems live;
  const ItemsTable& items = database->items();
  // 1,200 ids make three queries of 500, 500 and 200; std::min keeps the last batch from running
  // past the end.
  for (std::size_t first = 0; first < ids.size(); first += kIdsPerQuery) {
    const std::vector<std::int64_t> some(
        ids.begin() + static_cast<std::ptrdiff_t>(first),
        ids.begin() + static_cast<std::ptrdiff_t>(std::min(ids.size(), first + kIdsPerQuery)));
    Task<std::vector<Item>> reading = executor.select(items).where(items.id.isIn(some)).get();
    for (Item& item : co_await std::move(reading)) {
      // Copied out first, because the arguments of emplace may be evaluated in either order and
      // the move could empty the item before its id is read.
      const std::int64_t id = item.id;
      live.emplace(id, std::move(item));
    }
  }
  co_return live;
}

// Gives exactly one HeldCart per row, in the order of the rows, unreadable ones included;
// loadTableSession relies on that. The ids are collected before the loop moves the rows away.
Task<std::vector<HeldCart>> heldCartsOf(DatabaseExecutor executor, std::shared_ptr<AppDatabase> database,
                                        std::vector<HeldBill> rows) {
  Task<LiveItems> reading = liveItemsOf(executor, database, catalogueIdsOf(rows));
  const LiveItems live = co_await std::move(reading);
  std::vector<HeldCart> held;
  held.reserve(rows.size());
  for (HeldBill& row : rows) held.push_back(HeldCart::fromRow(std::move(row), live));
  co_return held;
}

// The rows of one emission of watchAll, read with their live items. Only the
// latest emission is delivered, and nothing after the listener left.
struct HeldWatch {
  // The number of the newest emission. A delivery carries the number it was started with and
  // compares the two after its read.
  int latest = 0;
  // Set when the listener cancels; a read already under way cannot be called back, so it checks
  // this before delivering.
  bool cancelled = false;
  Subscription rows;
};

// Decodes one emission and hands it to the listener. Reads may overlap: if emission 2 arrives
// while 1 is still reading, latest is 2 and the result of 1 is dropped, its failure too.
Task<void> deliverHeldCarts(std::shared_ptr<AppDatabase> database, std::vector<HeldBill> rows, int emission,
                            std::shared_ptr<HeldWatch> watch, Stream<std::vector<HeldCart>>::OnData onData,
                            Stream<std::vector<HeldCart>>::OnError onError) {
  std::vector<HeldCart> held;
  std::exception_ptr failure;
  try {
    Task<std::vector<HeldCart>> decoding = heldCartsOf(*database, database, std::move(rows));
    held = co_await std::move(decoding);
  } catch (...) {
    // Kept for later, so the check below covers failures as well, and an exception thrown by
    // onData itself is not reported as a failed read.
    failure = std::current_exception();
  }
  if (watch->cancelled || emission != watch->latest) co_return;
  if (failure) {
    onError(failure);
  } else {
    onData(held);
  }
}

// The lowest id wins, so reads, saves and number reservations settle on the same row should a
// table id occur more than once.
Task<std::optional<HeldBill>> firstRowOfTable(DatabaseExecutor executor, std::shared_ptr<AppDatabase> database,
                                              QString tableId) {
  const HeldBillsTable& heldBills = database->heldBills();
  Task<std::vector<HeldBill>> reading =
      executor.select(heldBills).where(heldBills.tableId.equals(tableId)).orderBy({heldBills.id.asc()}).limit(1).get();
  std::vector<HeldBill> rows = co_await std::move(reading);
  if (rows.empty()) co_return std::nullopt;
  co_return std::move(rows.front());
}

// A table's order in the form it is stored, encoded before the transaction starts. An empty
// lastKotItemsJson means the stored one stays, whereas an empty customer or order type replaces
// what was there.
struct TableSession {
  QString tableId;
  QString tableLabel;
  QString itemsJson;
  double discount = 0;
  std::optional<std::int64_t> customerId;
  std::optional<QString> orderType;
  std::optional<QString> lastKotItemsJson;
};

// Read and write in one transaction, so two saves of one table never make two rows.
Task<void> writeTableSession(Transaction tx, std::shared_ptr<AppDatabase> database, TableSession session) {
  const HeldBillsTable& heldBills = database->heldBills();
  Task<std::optional<HeldBill>> reading = firstRowOfTable(tx, database, session.tableId);
  const std::optional<HeldBill> existing = co_await std::move(reading);
  // Fields left out here keep their stored values on an update, which is how held_at, the note and
  // the reserved number survive each save.
  HeldBillsCompanion record{
      .label = session.tableLabel,
      .itemsJson = session.itemsJson,
      .discount = session.discount,
      .tableId = std::optional<QString>(session.tableId),
      .tableLabel = std::optional<QString>(session.tableLabel),
      .customerId = session.customerId,
      .orderType = session.orderType,
  };
  if (session.lastKotItemsJson) record.lastKotItemsJson = session.lastKotItemsJson;
  if (!existing) {
    co_await tx.insert(heldBills, std::move(record));
    co_return;
  }
  // The printed bill no longer shows the order once its lines change.
  if (existing->itemsJson != session.itemsJson) record.billPrintedAt = std::optional<QDateTime>();
  // Matches the id just read rather than the table id, so the row that was compared is the one
  // written. An empty optional set in the record writes null; a field never set is not written.
  Task<int> updating = tx.update(heldBills, std::move(record), heldBills.id.equals(existing->id));
  co_await std::move(updating);
}

// Read and write in one transaction, so two bills printed at once keep one number.
Task<std::optional<std::int64_t>> keepBillNumber(Transaction tx, std::shared_ptr<AppDatabase> database, QString tableId,
                                                 BillNumberPlan plan, QDateTime at) {
  // With two prints of one table, the first finds no number, draws say 57 and stores it; the
  // second then finds 57 on the row and returns it without drawing.
  Task<std::optional<HeldBill>> reading = firstRowOfTable(tx, database, tableId);
  const std::optional<HeldBill> row = co_await std::move(reading);
  // Checked before the draw, so a table without a row uses up no number.
  if (!row) co_return std::nullopt;
  if (row->reservedBillNumber) co_return row->reservedBillNumber;
  Task<std::int64_t> drawing = BillNumberService::drawIn(tx, plan);
  const std::int64_t number = co_await std::move(drawing);
  const HeldBillsTable& heldBills = database->heldBills();
  // The number and its time go in one update, so neither is stored without the other.
  HeldBillsCompanion record{.reservedBillNumber = std::optional<std::int64_t>(number),
                            .billNumberReservedAt = std::optional<QDateTime>(at)};
  Task<int> updating = tx.update(heldBills, std::move(record), heldBills.id.equals(row->id));
  co_await std::move(updating);
  co_return number;
}

}  // namespace

Task<std::int64_t> HeldBillsRepository::hold(std::optional<std::int64_t> customerId, std::vector<CartItem> lines,
                                             QString label, std::optional<OrderType> orderType, Money discount,
                                             std::optional<std::int64_t> quotationId) const {
  // The members are read through this when the body starts, so the repository must exist then;
  // afterwards the work goes on with copies in the coroutine's frame. The other coroutine methods
  // follow the same pattern.
  auto database = database_;
  const DatabaseExecutor executor = executor_;
  // No table id is set, and that is what makes the row a parked bill for heldBillsProvider.
  HeldBillsCompanion record = HeldBillsCompanion::insert(std::move(label), HeldCartCodec::encode(lines),
                                                         {.discount = discount.rupees(),
                                                          .customerId = customerId,
                                                          .orderType = orderTypeStorage(orderType),
                                                          .quotationId = quotationId});
  Task<std::int64_t> inserting = executor.insert(database->heldBills(), std::move(record));
  co_return co_await std::move(inserting);
}

Task<int> HeldBillsRepository::deleteHeldBill(std::int64_t id) const {
  auto database = database_;
  const DatabaseExecutor executor = executor_;
  // Goes by id alone, so it removes a table's order just as it does a parked bill.
  Task<int> deleting = executor.deleteWhere(database->heldBills(), database->heldBills().id.equals(id));
  co_return co_await std::move(deleting);
}

// Captures the database, not the repository, so the stream does not depend on the repository's
// lifetime. It queries the database directly and not through executor_, even in a repository made
// for a transaction.
Stream<std::vector<HeldCart>> HeldBillsRepository::watchAll() const {
  auto database = database_;
  return Stream<std::vector<HeldCart>>(
      [database](Stream<std::vector<HeldCart>>::OnData onData, Stream<std::vector<HeldCart>>::OnError onError) {
        const HeldBillsTable& heldBills = database->heldBills();
        // Made anew for each listener, so one listener's cancel or emission count does not affect
        // another's.
        auto watch = std::make_shared<HeldWatch>();
        // The id breaks ties between rows held at the same moment and keeps the list's order
        // stable; readAll sorts the same way.
        watch->rows = database->select(heldBills)
                          .orderBy({heldBills.heldAt.asc(), heldBills.id.asc()})
                          .watch()
                          .listen(
                              [database, watch, onData, onError](const std::vector<HeldBill>& rows) {
                                // The emission number is taken here, in order of arrival, and not
                                // when the read ends. The rows are copied into the task, which may
                                // outlast this callback.
                                spawn(deliverHeldCarts(database, rows, ++watch->latest, watch, onData, onError));
                              },
                              onError);
        return Subscription([watch] {
          // Marked before the row subscription is cancelled, so a read still running ends without
          // calling the listener.
          watch->cancelled = true;
          watch->rows.cancel();
        });
      });
}

Task<std::vector<HeldCart>> HeldBillsRepository::readAll() const {
  auto database = database_;
  const DatabaseExecutor executor = executor_;
  const HeldBillsTable& heldBills = database->heldBills();
  Task<std::vector<HeldBill>> reading =
      executor.select(heldBills).orderBy({heldBills.heldAt.asc(), heldBills.id.asc()}).get();
  std::vector<HeldBill> rows = co_await std::move(reading);
  // Rows and catalogue items go through the same executor, so within a caller's transaction both
  // reads belong to it.
  Task<std::vector<HeldCart>> decoding = heldCartsOf(executor, database, std::move(rows));
  co_return co_await std::move(decoding);
}

// Gives the raw row without decoding its lines, so unreadable text is no obstacle here and no
// catalogue query is made.
Task<std::optional<HeldBill>> HeldBillsRepository::sessionForTable(QString tableId) const {
  auto database = database_;
  const DatabaseExecutor executor = executor_;
  Task<std::optional<HeldBill>> reading = firstRowOfTable(executor, database, std::move(tableId));
  co_return co_await std::move(reading);
}

Task<std::optional<HeldCart>> HeldBillsRepository::loadTableSession(QString tableId) const {
  auto database = database_;
  const DatabaseExecutor executor = executor_;
  Task<std::optional<HeldBill>> reading = firstRowOfTable(executor, database, std::move(tableId));
  std::optional<HeldBill> row = co_await std::move(reading);
  if (!row) co_return std::nullopt;
  // Wrapped in a list of one to share the decoding of heldCartsOf, which gives one cart per row,
  // so front() below exists.
  std::vector<HeldBill> rows;
  rows.push_back(std::move(*row));
  Task<std::vector<HeldCart>> decoding = heldCartsOf(executor, database, std::move(rows));
  std::vector<HeldCart> held = co_await std::move(decoding);
  co_return std::move(held.front());
}

Task<void> HeldBillsRepository::saveTableSession(QString tableId, QString tableLabel, std::vector<CartItem> lines,
                                                 Money discount, std::optional<std::int64_t> customerId,
                                                 std::optional<OrderType> orderType,
                                                 std::optional<QString> lastKotItemsJson) const {
  auto database = database_;
  const DatabaseExecutor executor = executor_;
  TableSession session{
      .tableId = std::move(tableId),
      .tableLabel = std::move(tableLabel),
      .itemsJson = HeldCartCodec::encode(lines),
      .discount = discount.rupees(),
      .customerId = customerId,
      .orderType = orderTypeStorage(orderType),
      .lastKotItemsJson = std::move(lastKotItemsJson),
  };
  // The lambda is not a coroutine itself: it passes its captures by value into the frame of
  // writeTableSession, which therefore does not depend on the lambda staying alive.
  Task<void> saving = executor.transaction(
      [database, session](Transaction tx) { return writeTableSession(std::move(tx), database, session); });
  co_await std::move(saving);
}

Task<void> HeldBillsRepository::setLastKot(QString tableId, std::vector<CartItem> lines) const {
  auto database = database_;
  const DatabaseExecutor executor = executor_;
  const HeldBillsTable& heldBills = database->heldBills();
  HeldBillsCompanion record{.lastKotItemsJson = std::optional<QString>(HeldCartCodec::encode(lines))};
  // A plain update, which matches nothing when the table has no row. Only this column is written;
  // the order's lines and its printed mark stay.
  Task<int> updating = executor.update(heldBills, std::move(record), heldBills.tableId.equals(tableId));
  co_await std::move(updating);
}

Task<void> HeldBillsRepository::clearTableSession(QString tableId) const {
  auto database = database_;
  const DatabaseExecutor executor = executor_;
  // Parked bills cannot match, since their table id is null and SQL equality is not true for null.
  Task<int> deleting = executor.deleteWhere(database->heldBills(), database->heldBills().tableId.equals(tableId));
  co_await std::move(deleting);
}

Task<std::optional<std::int64_t>> HeldBillsRepository::reserveBillNumber(QString tableId, BillNumberPlan plan,
                                                                         QDateTime at) const {
  auto database = database_;
  const DatabaseExecutor executor = executor_;
  // The plan is made by the caller beforehand; the check for an existing number and the draw
  // happen inside, in keepBillNumber.
  Task<std::optional<std::int64_t>> keeping =
      executor.transaction([database, tableId, plan, at](Transaction tx) {
        return keepBillNumber(std::move(tx), database, tableId, plan, at);
      });
  co_return co_await std::move(keeping);
}

Task<void> HeldBillsRepository::markBillPrinted(QString tableId, QDateTime at) const {
  auto database = database_;
  const DatabaseExecutor executor = executor_;
  const HeldBillsTable& heldBills = database->heldBills();
  // A later print replaces the time; writeTableSession sets it back to null when the encoded lines
  // differ.
  HeldBillsCompanion record{.billPrintedAt = std::optional<QDateTime>(at)};
  Task<int> updating = executor.update(heldBills, std::move(record), heldBills.tableId.equals(tableId));
  co_await std::move(updating);
}

Task<void> HeldBillsRepository::restartTableSession(QString tableId, QDateTime heldAt,
                                                    std::optional<std::int64_t> reservedBillNumber) const {
  auto database = database_;
  const DatabaseExecutor executor = executor_;
  const HeldBillsTable& heldBills = database->heldBills();
  // The number is written even when empty, so passing none removes the one the row had. The
  // printed mark is set to null explicitly, as leaving it out would keep it.
  HeldBillsCompanion record{.heldAt = heldAt,
                            .billPrintedAt = std::optional<QDateTime>(),
                            .reservedBillNumber = reservedBillNumber};
  Task<int> updating = executor.update(heldBills, std::move(record), heldBills.tableId.equals(tableId));
  co_await std::move(updating);
}

Task<int> HeldBillsRepository::moveTableSession(QString fromTableId, QString toTableId, QString toTableLabel) const {
  auto database = database_;
  const DatabaseExecutor executor = executor_;
  const HeldBillsTable& heldBills = database->heldBills();
  // The label changes along with the table label, as the two are equal on rows written by
  // writeTableSession. The target table is not looked up here, so the caller must know it has no
  // order.
  HeldBillsCompanion record{.label = toTableLabel,
                            .tableId = std::optional<QString>(toTableId),
                            .tableLabel = std::optional<QString>(toTableLabel)};
  Task<int> updating = executor.update(heldBills, std::move(record), heldBills.tableId.equals(fromTableId));
  co_return co_await std::move(updating);
}

// Watches the database provider, so a new database gives a new repository, and through it
// heldCartsProvider starts a new stream.
const Provider<std::shared_ptr<HeldBillsRepository>> heldBillsRepositoryProvider{
    "heldBillsRepositoryProvider",
    [](Ref& ref) { return std::make_shared<HeldBillsRepository>(ref.watch(appDatabaseProvider)); }};

const StreamProvider<std::vector<HeldCart>> heldCartsProvider{
    "heldCartsProvider", [](Ref& ref) { return ref.watch(heldBillsRepositoryProvider)->watchAll(); }};

const Provider<std::vector<HeldCart>> heldBillsProvider{"heldBillsProvider", [](Ref& ref) {
                                                                 const AsyncValue<std::vector<HeldCart>>& all =
                                                                     ref.watch(heldCartsProvider);
                                                                 std::vector<HeldCart> parked;
                                                                 // Loading and errors are tested before the value, so
                                                                 // a list is given only when it is current.
                                                                 if (all.isLoading() || all.hasError()) return parked;
                                                                 for (const HeldCart& held : all.valueOr({})) {
                                                                   // Table orders are skipped and the order is kept:
                                                                   // parked 3, table order 5, parked 8 gives 3 and 8.
                                                                   if (!held.row().tableId) parked.push_back(held);
                                                                 }
                                                                 return parked;
                                                               }};

}  // namespace morvado
