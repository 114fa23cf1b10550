/*
 * Fills a database with a repeatable month of sales, then lets a caller wait until a screen shows
 * it. Amounts, items, tables and waiters all follow from running counters by remainders, with no
 * random numbers, so only the dates change with the clock. Categories and items go in first
 * because bill lines need the item ids; bills, lines and tickets follow in one batch, and the
 * oldest day is archived last.
 */
#include "features/reports/presentation/sales_shot_fixture.h"

#include "core/database/app_database.h"
#include "core/database/batch.h"
#include "core/database/generated/bill_items_table.h"
#include "core/database/generated/bills_table.h"
#include "core/database/generated/categories_table.h"
#include "core/database/generated/items_table.h"
#include "core/database/generated/kot_tickets_table.h"
#include "core/utils/clock.h"

#include <chrono>
#include <cmath>
#include <stdexcept>

namespace morvado {

namespace {

// Today counts as one of the days, so the seed runs from 29 days ago to 0.
constexpr int kSalesShotDays = 30;
// Long enough for the heaviest tab's reads of a month of sales on a loaded machine.
constexpr std::chrono::seconds kSalesShotPatience{90};

// An item of the catalogue. category is an index into kSalesShotCategories, so reordering that
// list moves items to other categories. The price includes tax, as the tax sum in seedSalesShot()
// shows.
struct SalesShotItem {
  const char* name;
  int category;
  double price;
  double taxPercent;
  const char* hsn;
  double stock;
  double cost;
};

constexpr const char* kSalesShotCategories[] = {"Groceries", "Beverages", "Snacks"};
constexpr SalesShotItem kSalesShotItems[] = {
    {"Basmati Rice 1kg", 0, 120, 5, "1006", 40, 95},  {"Toor Dal 1kg", 0, 160, 5, "0713", 6, 130},
    {"Masala Chai 250g", 1, 140, 5, "0902", 25, 100}, {"Filter Coffee 200g", 1, 180, 5, "0901", 3, 140},
    {"Potato Chips", 2, 20, 12, "2005", 80, 14},      {"Salted Cashews 200g", 2, 250, 12, "0801", 9, 200},
};

// Indexed by bill id modulo 5, with the 5 written out there, so the length must stay five. Bills 1
// to 5 are paid by UPI, Card, UPI, Cash and Cash.
constexpr const char* kSalesShotModes[] = {"Cash", "UPI", "Card", "UPI", "Cash"};

// Two of three bills are eaten in, at one of five tables; their tickets were sent by one of three waiters.
constexpr const char* kSalesShotTables[] = {"T1", "T2", "T3", "Patio 1", "Family 2"};
constexpr const char* kSalesShotWaiters[] = {"Ravi", "Meena", "Arjun"};

// Copies bills up to and including lastId with their lines, then deletes the originals; the copies
// must come first, and lines are deleted before the bills they name. SELECT * matches columns by
// position, so each archive table needs the same columns in the same order as its live one. The
// caller's transaction makes the four statements take effect together.
Task<void> moveSalesShotBillsToArchive(Transaction tx, std::int64_t lastId) {
  const std::vector<SqlValue> upTo{toSqlValue(lastId)};
  co_await tx.customStatement(QStringLiteral("INSERT INTO archived_bills SELECT * FROM bills WHERE id <= ?"), upTo);
  co_await tx.customStatement(
      QStringLiteral("INSERT INTO archived_bill_items SELECT * FROM bill_items WHERE bill_id <= ?"), upTo);
  co_await tx.customStatement(QStringLiteral("DELETE FROM bill_items WHERE bill_id <= ?"), upTo);
  co_await tx.customStatement(QStringLiteral("DELETE FROM bills WHERE id <= ?"), upTo);
}

}  // namespace

// Bill and line ids are given explicitly, starting at 1, so both tables must hold no rows with
// those ids; a second run on the same database would collide.
Task<void> seedSalesShot(ProviderContainer& container) {
  const std::shared_ptr<AppDatabase> db = container.read(appDatabaseProvider);
  const QDateTime now = container.read(clockProvider)->now();
  std::vector<std::int64_t> categories;
  for (const char* name : kSalesShotCategories) {
    Task<std::int64_t> adding = db->insert(db->categories(), CategoriesCompanion::insert(QString::fromUtf8(name)));
    categories.push_back(co_await std::move(adding));
  }
  std::vector<std::int64_t> items;
  for (const SalesShotItem& item : kSalesShotItems) {
    Task<std::int64_t> adding = db->insert(
        db->items(), ItemsCompanion::insert(QString::fromUtf8(item.name), categories[item.category], item.price,
                                            {.taxPercent = item.taxPercent,
                                             .hsnCode = QString::fromLatin1(item.hsn),
                                             .stockQty = item.stock,
                                             .costPrice = item.cost}));
    items.push_back(co_await std::move(adding));
  }

  std::int64_t billId = 0;
  std::int64_t lineId = 0;
  std::int64_t kotNo = 0;
  std::vector<KotTicketsCompanion> tickets;
  // The callback works on this function's locals by reference; they stay alive because the batch
  // is awaited below, before the function ends.
  Task<void> writing = db->batch([&](Batch& batch) {
    for (int daysAgo = kSalesShotDays - 1; daysAgo >= 0; --daysAgo) {
      // Gives 2 to 6 bills a day: 5 on the oldest day (29 * 7 = 203, remainder 3) and 2 today.
      // Each five days add up to 20, so the month has 120 bills.
      const int billsThatDay = 2 + (daysAgo * 7) % 5;
      for (int k = 0; k < billsThatDay; ++k) {
        // Today's two bills fall 14 and 7 minutes before now, so none lies in the future. On
        // earlier days they run from 09:15 to 19:50 for a sixth bill; an eighth would ask for
        // minute 64, which is no valid QTime.
        const QDateTime at = daysAgo == 0 ? now.addSecs(-(billsThatDay - k) * 7 * 60)
                                          : QDateTime(now.date().addDays(-daysAgo), QTime(9 + k * 2, 15 + k * 7));
        ++billId;
        double total = 0;
        double tax = 0;
        std::vector<BillItemsCompanion> lines;
        for (int n = 0; n < 1 + (k + daysAgo) % 3; ++n) {
          // Bill 1 has three lines: items 5, 2 and 5 again, in quantities 2, 3 and 1. That makes
          // 500 + 420 + 250 = 1170.
          const int which = static_cast<int>((billId * 5 + n * 3) % std::size(kSalesShotItems));
          const SalesShotItem& item = kSalesShotItems[which];
          const double quantity = 1 + (billId + n) % 3;
          const double lineTotal = item.price * quantity;
          total += lineTotal;
          // Takes the tax out of a price that already contains it: 420 at 5% holds 420 * 5 / 105 =
          // 20. Rounding waits until the whole bill is summed, so bill 1 gets 100.36.
          tax += lineTotal * item.taxPercent / (100 + item.taxPercent);
          lines.push_back(BillItemsCompanion::insert(billId, QString::fromUtf8(item.name), item.price,
                                                     item.taxPercent, quantity, lineTotal,
                                                     {.id = ++lineId,
                                                      .itemId = items[which],
                                                      .hsnCode = QString::fromLatin1(item.hsn),
                                                      .costPrice = item.cost}));
        }
        BillsCompanion bill = BillsCompanion::insert(total, QString::fromLatin1(kSalesShotModes[billId % 5]));
        bill.id = billId;
        bill.billDateTime = at;
        bill.taxAmount = std::round(tax * 100) / 100;
        bill.billNumber = billId;
        // Every fourth bill gets an invoice number padded to four digits, such as INV/25-26/0004
        // for bill 4; the others keep none.
        if (billId % 4 == 0) bill.invoiceNo = QStringLiteral("INV/25-26/%1").arg(billId, 4, 10, QLatin1Char('0'));
        if (billId % 17 == 0) {
          bill.status = QStringLiteral("voided");
          bill.voidReason = QStringLiteral("Wrong items");
        }
        if (billId % 13 == 0) bill.isModified = true;
        const bool atTable = billId % 3 != 0;
        if (atTable) {
          bill.tableLabel = QString::fromUtf8(kSalesShotTables[(billId * 7) % std::size(kSalesShotTables)]);
          bill.orderType = QStringLiteral("dine_in");
          // Odd bills send two tickets and even ones one. The waiter moves on with each ticket, so
          // bill 1 has one from Meena and one from Arjun.
          for (std::int64_t sent = 0; sent < 1 + billId % 2; ++sent) {
            KotTicketsCompanion ticket = KotTicketsCompanion::insert(++kotNo, QStringLiteral("[]"));
            ticket.tableLabel = bill.tableLabel;
            ticket.staffName = QString::fromUtf8(kSalesShotWaiters[(billId + sent) % std::size(kSalesShotWaiters)]);
            ticket.billId = billId;
            ticket.createdAt = at;
            tickets.push_back(std::move(ticket));
          }
        }
        batch.insert(db->bills(), std::move(bill));
        for (BillItemsCompanion& line : lines) batch.insert(db->billItems(), std::move(line));
      }
    }
    // Tickets carry a bill id, so they are queued after all the bills, just as lines are queued
    // after their own bill.
    for (KotTicketsCompanion& ticket : tickets) batch.insert(db->kotTickets(), std::move(ticket));
  });
  co_await std::move(writing);
  // The bill count formula above, worked out for the oldest day: 5. Ids start at 1 on that day, so
  // bills 1 to 5 are exactly its bills. The two formulas must change together.
  constexpr std::int64_t oldestDayEnd = 2 + ((kSalesShotDays - 1) * 7) % 5;
  // The oldest day has been archived, as the settings' archive run moves bills and their lines.
  Task<void> archiving = db->transaction([](Transaction tx) -> Task<void> {
    return moveSalesShotBillsToArchive(std::move(tx), oldestDayEnd);
  });
  co_await std::move(archiving);
}

// Checks shown() before each trip, so a screen that is ready costs no query. Throws once the
// patience is used up, so a caller never goes on with an unfinished screen.
Task<void> waitUntilSalesShotShows(ProviderContainer& container, std::function<bool()> shown) {
  const std::shared_ptr<AppDatabase> db = container.read(appDatabaseProvider);
  // Measured in time, not trips: a quick trip says nothing of how long the figures' own reads take.
  const auto giveUp = std::chrono::steady_clock::now() + kSalesShotPatience;
  while (std::chrono::steady_clock::now() < giveUp) {
    if (shown()) co_return;
    // The result is not used; awaiting the small read gives the screen's own work a chance to run
    // between checks.
    co_await db->select(db->categories()).limit(1).get();
  }
  throw std::runtime_error("the sales screen did not show its figures");
}

}  // namespace morvado
