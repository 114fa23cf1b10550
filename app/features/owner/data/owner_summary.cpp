/*
 * Runs a few SELECTs on the shop database and folds the rows into one ordered JSON object. The
 * bills of the last seven days are loaded once, newest first; today's totals, the payment split,
 * the daily list, the recent bills and the shift's cash are all worked out from that one vector.
 * Returns, sold items, stock and the open shift have queries of their own, and the tables arrive
 * ready in the inputs. Amounts are added up as Money and turned back into rupees when the JSON is
 * written.
 */
#include "features/owner/data/owner_summary.h"

#include "domain/money.h"
#include "domain/sell_unit.h"

#include <QDate>

#include <algorithm>
#include <map>

namespace morvado {

namespace {

using SummaryJson = nlohmann::ordered_json;

constexpr int kTopItems = 10;
constexpr int kLowStockShown = 20;
constexpr int kRecentBills = 15;
// Used for items whose low_stock_threshold is null; a stored 0 is kept as 0.
constexpr double kDefaultLowStockThreshold = 10;

// One bill, cut down to the columns the summary needs. A null payment mode or status is read as an
// empty string.
struct SummaryBill {
  std::int64_t id = 0;
  // When empty, the recent bills show the id in its place.
  std::optional<std::int64_t> number;
  QDateTime at;
  Money total;
  Money tax;
  Money discount;
  QString mode;
  QString status;
  std::optional<QString> table;
  // Empty for a bill without a shift, which then never equals the id of the open shift.
  std::optional<std::int64_t> shift;

  // The match is exact, so a bill with an empty status counts as a sale.
  bool voided() const { return status == QStringLiteral("voided"); }
};

std::string text(const QString& value) { return value.toStdString(); }
// The day is the local one: a bill stored at 20:00 UTC belongs to the next day in a shop at
// UTC+5:30, where it was 01:30.
QString dayKey(const QDateTime& time) { return time.toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd")); }

// Voided bills are loaded too, because the caller counts them. The order matters: the recent list
// takes bills from the front, and the payment split lists modes as they first turn up.
Task<std::vector<SummaryBill>> billsSince(const AppDatabase& database, QDateTime start) {
  const std::vector<QueryRow> rows =
      co_await database
          .customSelect(QStringLiteral("SELECT id, bill_number, bill_date_time, total_amount, tax_amount, discount_amount, "
                                       "payment_mode, status, table_label, shift_id FROM bills WHERE bill_date_time >= ? "
                                       "ORDER BY bill_date_time DESC, id DESC"),
                        {toSqlValue(start)})
          .get();
  std::vector<SummaryBill> bills;
  for (const QueryRow& row : rows) {
    bills.push_back({.id = row.read<std::int64_t>(QStringLiteral("id")),
                     .number = row.read<std::optional<std::int64_t>>(QStringLiteral("bill_number")),
                     .at = row.read<QDateTime>(QStringLiteral("bill_date_time")),
                     .total = Money::fromRupees(row.read<double>(QStringLiteral("total_amount"))),
                     .tax = Money::fromRupees(row.read<double>(QStringLiteral("tax_amount"))),
                     .discount = Money::fromRupees(row.read<double>(QStringLiteral("discount_amount"))),
                     .mode = row.read<std::optional<QString>>(QStringLiteral("payment_mode")).value_or(QString()),
                     .status = row.read<std::optional<QString>>(QStringLiteral("status")).value_or(QString()),
                     .table = row.read<std::optional<QString>>(QStringLiteral("table_label")),
                     .shift = row.read<std::optional<std::int64_t>>(QStringLiteral("shift_id"))});
  }
  co_return bills;
}

// Adds up amount and number of bills per mode. The map sorts by name, so a separate vector
// remembers the order of first appearance: cash 100, card 50, cash 30 gives cash 130 with 2 bills,
// then card 50 with 1.
SummaryJson paymentSplit(const std::vector<const SummaryBill*>& valid) {
  std::vector<QString> order;
  std::map<QString, std::pair<Money, int>> byMode;
  for (const SummaryBill* bill : valid) {
    const QString mode = bill->mode.isEmpty() ? QStringLiteral("Other") : bill->mode;
    if (!byMode.contains(mode)) order.push_back(mode);
    // Creates a zero entry for a new mode, so the check for a first appearance has to come before
    // it.
    auto& [amount, count] = byMode[mode];
    amount = amount + bill->total;
    ++count;
  }
  // Started as an array so that a day without sales gives [] and not null.
  SummaryJson list = SummaryJson::array();
  for (const QString& mode : order) {
    list.push_back({{"mode", text(mode)}, {"amount", byMode[mode].first.rupees()}, {"bills", byMode[mode].second}});
  }
  return list;
}

// Lays out the seven days first, oldest to newest, so a day without sales still appears with
// zeros.
SummaryJson lastSevenDays(const std::vector<SummaryBill>& week, const QDateTime& weekStart) {
  std::vector<std::pair<QString, std::pair<Money, int>>> days;
  for (int day = 0; day < 7; ++day) days.push_back({dayKey(weekStart.addSecs(day * 24 * 3600)), {Money(), 0}});
  for (const SummaryBill& bill : week) {
    if (bill.voided()) continue;
    const QString key = dayKey(bill.at);
    // A bill whose day matches none of the seven names is left out of the list.
    for (auto& [name, sums] : days) {
      if (name == key) {
        sums.first = sums.first + bill.total;
        ++sums.second;
      }
    }
  }
  SummaryJson list = SummaryJson::array();
  for (const auto& [name, sums] : days) list.push_back({{"date", text(name)}, {"sales", sums.first.rupees()}, {"bills", sums.second}});
  return list;
}

// Groups the sold lines of the given bills by the name on the bill, so items sharing a name are
// counted as one. The pointers lead into the caller's bills, which must stay alive until this task
// is done.
Task<SummaryJson> topItems(const AppDatabase& database, std::vector<const SummaryBill*> valid) {
  SummaryJson list = SummaryJson::array();
  // Without bills there is nothing to put in the IN list, so the query is skipped.
  if (valid.empty()) co_return list;
  QStringList placeholders;
  std::vector<SqlValue> ids;
  // Placeholders and ids grow in the same step, which keeps their numbers equal: three bills give
  // IN (?,?,?) and three values.
  for (const SummaryBill* bill : valid) {
    placeholders << QStringLiteral("?");
    ids.push_back(toSqlValue(bill->id));
  }
  const std::vector<QueryRow> rows =
      co_await database
          .customSelect(QStringLiteral("SELECT item_name, quantity, total FROM bill_items WHERE bill_id IN (%1)")
                            .arg(placeholders.join(QLatin1Char(','))),
                        ids)
          .get();
  std::vector<QString> names;
  std::map<QString, std::pair<double, Money>> byName;
  for (const QueryRow& row : rows) {
    const QString name = row.read<QString>(QStringLiteral("item_name"));
    if (!byName.contains(name)) names.push_back(name);
    auto& [quantity, amount] = byName[name];
    quantity += row.read<double>(QStringLiteral("quantity"));
    amount = amount + Money::fromRupees(row.read<double>(QStringLiteral("total")));
  }
  // Ranks by amount, not quantity: 2 pieces for 500 come before 20 pieces for 200. The swapped
  // operands put the largest first, and equal amounts keep the order in which the names were read.
  std::stable_sort(names.begin(), names.end(),
                   [&byName](const QString& a, const QString& b) { return byName[b].second < byName[a].second; });
  for (int i = 0; i < static_cast<int>(names.size()) && i < kTopItems; ++i) {
    list.push_back({{"name", text(names[i])}, {"qty", byName[names[i]].first}, {"amount", byName[names[i]].second.rupees()}});
  }
  co_return list;
}

// Returns the number of all low items beside the list, which is cut to kLowStockShown: with 35 low
// items the count is 35 and the list has 20.
Task<std::pair<int, SummaryJson>> lowStock(const AppDatabase& database) {
  const std::vector<QueryRow> rows =
      co_await database
          .customSelect(QStringLiteral("SELECT name, stock_qty, unlimited_stock, low_stock_threshold, sell_unit FROM items "
                                       "WHERE is_active = 1"))
          .get();
  struct Low {
    QString name;
    double stock;
    QString unit;
  };
  std::vector<Low> low;
  for (const QueryRow& row : rows) {
    if (row.read<bool>(QStringLiteral("unlimited_stock"))) continue;
    const double stock = row.read<double>(QStringLiteral("stock_qty"));
    const double threshold =
        row.read<std::optional<double>>(QStringLiteral("low_stock_threshold")).value_or(kDefaultLowStockThreshold);
    // With no threshold set, a stock of 8 is low because 8 <= 10; with a threshold of 0, a stock
    // of 3 is not. The first test keeps an item at zero in the list even if its threshold is
    // negative.
    if (stock <= 0 || stock <= threshold) {
      const SellUnit unit = sellUnitFromStorage(row.read<std::optional<QString>>(QStringLiteral("sell_unit")).value_or(QString()));
      low.push_back({row.read<QString>(QStringLiteral("name")), stock, QString::fromUtf8(unit.shortLabel.data(), unit.shortLabel.size())});
    }
  }
  // Lowest stock first, negative values at the top, so the cut drops the items with the most left.
  std::stable_sort(low.begin(), low.end(), [](const Low& a, const Low& b) { return a.stock < b.stock; });
  SummaryJson list = SummaryJson::array();
  for (int i = 0; i < static_cast<int>(low.size()) && i < kLowStockShown; ++i) {
    list.push_back({{"name", text(low[i].name)}, {"qty", low[i].stock}, {"unit", text(low[i].unit)}});
  }
  co_return std::pair<int, SummaryJson>{static_cast<int>(low.size()), list};
}

// Describes the unclosed shift with the highest id and adds up its cash sales from the bills
// already loaded.
Task<SummaryJson> openShift(const AppDatabase& database, const std::vector<SummaryBill>& week) {
  const std::vector<QueryRow> rows =
      co_await database
          .customSelect(QStringLiteral("SELECT id, opened_at, opening_cash, opened_by FROM shifts WHERE closed_at IS NULL "
                                       "ORDER BY id DESC LIMIT 1"))
          .get();
  // A default-constructed value is JSON null, which is how "no open shift" is written.
  if (rows.empty()) co_return SummaryJson();
  const QueryRow& shift = rows.front();
  const std::int64_t id = shift.read<std::int64_t>(QStringLiteral("id"));
  Money cash;
  for (const SummaryBill& bill : week) {
    // The mode is lowered before the comparison, so "Cash" and "CASH" count as well.
    if (!bill.voided() && bill.shift == id && bill.mode.toLower() == QStringLiteral("cash")) cash = cash + bill.total;
  }
  const std::optional<QString> staff = shift.read<std::optional<QString>>(QStringLiteral("opened_by"));
  co_return SummaryJson{{"opened_at", text(ownerSummaryTime(shift.read<QDateTime>(QStringLiteral("opened_at"))))},
                        {"opening_cash", Money::fromRupees(shift.read<double>(QStringLiteral("opening_cash"))).rupees()},
                        {"cash_sales", cash.rupees()},
                        {"staff", staff ? SummaryJson(text(*staff)) : SummaryJson()}};
}

SummaryJson tablesJson(const std::vector<TableOverview>& tables) {
  SummaryJson list = SummaryJson::array();
  for (const TableOverview& table : tables) {
    // A table with a host gets no row of its own.
    if (table.host) continue;
    const TableStage stage = table.stage();
    SummaryJson row = {
        {"name", text(table.displayName())},
        {"stage", stage == TableStage::vacant ? "available" : stage == TableStage::billed ? "billed" : "running"},
        {"total", table.runningTotal().rupees()},
        {"items", table.totalQuantity()},
    };
    // Unlike the other keys, "since" is missing altogether when there is no order, session or
    // start time, so a reader has to treat it as optional.
    if (table.hasOrder() && table.session) {
      if (const std::optional<QDateTime> since = table.since()) row["since"] = text(ownerSummaryTime(*since));
    }
    list.push_back(row);
  }
  return list;
}

}  // namespace

// The "Z" is plain text added at the end and is true only because toUTC() ran first: 13:45:30 at
// UTC+5:30 becomes 08:15:30.000Z.
QString ownerSummaryTime(const QDateTime& time) {
  return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QStringLiteral("Z");
}

// Both parameters are taken by value, so the coroutine holds its own share of the database and its
// own inputs while it waits for the queries.
Task<nlohmann::ordered_json> buildOwnerSummary(std::shared_ptr<AppDatabase> database, OwnerSummaryInputs inputs) {
  const QDateTime midnight(inputs.now.date(), QTime(0, 0));
  // Today is the seventh day, hence six days back: with 24-hour days, 10 May gives 4 May 00:00.
  const QDateTime weekStart = midnight.addSecs(-6 * 24 * 3600);
  const std::vector<SummaryBill> week = co_await billsSince(*database, weekStart);
  // Both lists point into week, which must not change after this. today keeps the voided bills,
  // valid leaves them out.
  std::vector<const SummaryBill*> today;
  std::vector<const SummaryBill*> valid;
  for (const SummaryBill& bill : week) {
    if (bill.at < midnight) continue;
    today.push_back(&bill);
    if (!bill.voided()) valid.push_back(&bill);
  }
  Money sales, tax, discount;
  for (const SummaryBill* bill : valid) {
    sales = sales + bill->total;
    tax = tax + bill->tax;
    discount = discount + bill->discount;
  }
  // Counts refunds by the date of the return, whenever the goods were sold. They are reported
  // beside the sales and not taken off: sales of 1000 and a refund of 200 stay 1000 and 200.
  const std::vector<QueryRow> returns =
      co_await database
          ->customSelect(QStringLiteral("SELECT refund_total FROM sales_returns WHERE return_date_time >= ?"),
                         {toSqlValue(midnight)})
          .get();
  Money refunded;
  for (const QueryRow& row : returns) refunded = refunded + Money::fromRupees(row.read<double>(QStringLiteral("refund_total")));
  const SummaryJson top = co_await topItems(*database, valid);
  const auto [lowCount, lowList] = co_await lowStock(*database);
  const SummaryJson shift = co_await openShift(*database, week);

  SummaryJson recent = SummaryJson::array();
  // Taken from today and not from valid, so a voided bill is listed with its flag set.
  for (int i = 0; i < static_cast<int>(today.size()) && i < kRecentBills; ++i) {
    const SummaryBill& bill = *today[i];
    recent.push_back({{"number", text(QString::number(bill.number.value_or(bill.id)))},
                      {"at", text(ownerSummaryTime(bill.at))},
                      {"total", bill.total.rupees()},
                      {"mode", text(bill.mode)},
                      {"table", bill.table ? SummaryJson(text(*bill.table)) : SummaryJson()},
                      {"voided", bill.voided()}});
  }
  // Each entry of valid is also in today, so the difference is never negative: 12 bills with 11
  // valid give 1.
  const int voided = static_cast<int>(today.size() - valid.size());
  // ordered_json writes keys in the order given here, where the plain json type would sort them by
  // name.
  co_return SummaryJson{
      {"shop", text(inputs.shopName)},
      {"device_name", text(inputs.deviceName)},
      {"app_version", text(inputs.appVersion)},
      {"currency", text(inputs.currency)},
      {"generated_at", text(ownerSummaryTime(inputs.now))},
      {"today",
       {{"date", text(dayKey(inputs.now))},
        {"sales", sales.rupees()},
        {"bills", static_cast<int>(valid.size())},
        {"tax", tax.rupees()},
        {"discount", discount.rupees()},
        {"voided", voided},
        {"returns", refunded.rupees()},
        {"by_payment", paymentSplit(valid)}}},
      {"last7", lastSevenDays(week, weekStart)},
      {"top_items", top},
      {"tables", tablesJson(inputs.tables)},
      {"low_stock_count", lowCount},
      {"low_stock", lowList},
      {"shift", shift},
      {"recent_bills", recent},
  };
}

}  // namespace morvado
