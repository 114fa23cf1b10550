#include "features/billing/data/bill_number_service.h"

#include "core/logging/app_log.h"
#include "features/billing/data/bill_number_mode.h"

#include <QStringList>

#include <algorithm>
#include <optional>
#include <vector>

namespace morvado {

namespace {

const QString kCounterKey = QStringLiteral("bill_number_counter");
const QString kLastDateKey = QStringLiteral("bill_number_last_date");

std::optional<QString> storedText(const Preferences& preferences, const QString& key) {
  try {
    return preferences.getString(key);
  } catch (const PreferenceTypeError&) {
    AppLog::w(QStringLiteral("The preference ") + key + QStringLiteral(" holds no text; it is taken as unset"),
              std::current_exception());
    return std::nullopt;
  }
}

// The days whose stored numbers the next number must be above: today in daily numbering; in continuous numbering
// the days from the last number given out on, since the numbers of an earlier daily run are not this series'
// (switching back continues from the last number); every day when no last day is stored.
struct StoredRange {
  std::optional<QDate> from;
  std::optional<QDate> until;  // the day after the last one
};

StoredRange storedRangeOf(const BillNumberPlan& plan) {
  if (plan.daily) return {plan.today, plan.today.addDays(1)};
  return {plan.lastDay, std::nullopt};
}

// The highest bill number of those days in live and archived bills, and reserved for a table's bill on them; read
// by `db`, inside the transaction that stores the next one or outside it.
Task<std::int64_t> storedHighest(DatabaseExecutor db, StoredRange range) {
  QStringList billConditions;
  QStringList reservedConditions;
  std::vector<SqlValue> bounds;
  // A file of before the reservation's day was kept: the table's order was held that day.
  const QString reservedAt = QStringLiteral("COALESCE(bill_number_reserved_at, held_at)");
  if (range.from) {
    billConditions << QStringLiteral("bill_date_time >= ?");
    reservedConditions << reservedAt + QStringLiteral(" >= ?");
    bounds.emplace_back(range.from->startOfDay().toSecsSinceEpoch());
  }
  if (range.until) {
    billConditions << QStringLiteral("bill_date_time < ?");
    reservedConditions << reservedAt + QStringLiteral(" < ?");
    bounds.emplace_back(range.until->startOfDay().toSecsSinceEpoch());
  }
  const auto where = [](const QStringList& conditions) {
    return conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
  };
  std::vector<SqlValue> arguments;
  for (int table = 0; table < 3; ++table) arguments.insert(arguments.end(), bounds.begin(), bounds.end());
  const CustomSelect select = db.customSelect(
      QStringLiteral("SELECT MAX(n) AS highest FROM (SELECT MAX(bill_number) AS n FROM bills") +
          where(billConditions) + QStringLiteral(" UNION ALL SELECT MAX(bill_number) FROM archived_bills") +
          where(billConditions) + QStringLiteral(" UNION ALL SELECT MAX(reserved_bill_number) FROM held_bills") +
          where(reservedConditions) + QStringLiteral(")"),
      std::move(arguments));
  Task<std::vector<QueryRow>> reading = select.get();
  const std::vector<QueryRow> rows = co_await std::move(reading);
  co_return rows.front().read<std::optional<std::int64_t>>(QStringLiteral("highest")).value_or(0);
}

}  // namespace

QString billNumberDateKey(const QDate& date) {
  return QStringLiteral("%1-%2-%3")
      .arg(date.year())
      .arg(date.month(), 2, 10, QLatin1Char('0'))
      .arg(date.day(), 2, 10, QLatin1Char('0'));
}

BillNumberService::BillNumberService(std::shared_ptr<AppDatabase> database, std::shared_ptr<Preferences> preferences,
                                     std::shared_ptr<Clock> clock)
    : database_(std::move(database)), preferences_(std::move(preferences)), clock_(std::move(clock)) {}

Task<NumberDraw> BillNumberService::nextNumber() const { return draw(database_, preferences_, clock_, counter_); }

Task<BillNumberPlan> BillNumberService::plan() const { return planOf(preferences_, clock_); }

Task<BillNumberPlan> BillNumberService::planOf(std::shared_ptr<Preferences> preferences, std::shared_ptr<Clock> clock) {
  co_await preferences->load();
  BillNumberPlan plan{
      .daily = billNumberModeFromPref(storedText(*preferences, QString::fromLatin1(kBillNumberModeKey))) ==
               BillNumberMode::daily,
      .today = clock->now().date(),
      .counterFloor = NumberCounter::storedCount(*preferences, kCounterKey).value_or(0)};
  const std::optional<QString> lastDay = storedText(*preferences, kLastDateKey);
  if (lastDay) {
    const QDate day = QDate::fromString(*lastDay, QStringLiteral("yyyy-MM-dd"));
    if (day.isValid()) plan.lastDay = day;
  }
  if (plan.daily && lastDay != billNumberDateKey(plan.today)) plan.counterFloor = 0;
  co_return plan;
}

Task<std::int64_t> BillNumberService::drawIn(Transaction tx, BillNumberPlan plan) {
  Task<std::int64_t> reading = storedHighest(tx, storedRangeOf(plan));
  const std::int64_t highest = co_await std::move(reading);
  co_return std::max(plan.counterFloor, highest) + 1;
}

Task<NumberDraw> BillNumberService::draw(std::shared_ptr<AppDatabase> database,
                                         std::shared_ptr<Preferences> preferences, std::shared_ptr<Clock> clock,
                                         std::shared_ptr<NumberCounter> counter) {
  NumberTurn turn = co_await NumberCounter::nextTurn(counter);
  Task<BillNumberPlan> planning = planOf(preferences, clock);
  const BillNumberPlan plan = co_await std::move(planning);
  const QString todayKey = billNumberDateKey(plan.today);
  // Read each time: numbers drawn inside other transactions pass no counter.
  Task<std::int64_t> reading = storedHighest(*database, storedRangeOf(plan));
  const std::int64_t highest = co_await std::move(reading);

  const std::int64_t number = std::max(plan.counterFloor, highest) + 1;
  NumberDraw::Confirmation confirmation{
      .writes = {{kCounterKey, Preferences::Value(qint64{number})}, {kLastDateKey, Preferences::Value(todayKey)}},
  };
  co_return NumberDraw(number, QString::number(number), std::move(turn), std::move(counter), std::move(preferences),
                       std::move(confirmation));
}

const Provider<std::shared_ptr<BillNumberService>> billNumberServiceProvider{
    "billNumberServiceProvider", [](Ref& ref) {
      return std::make_shared<BillNumberService>(ref.watch(appDatabaseProvider), ref.read(preferencesProvider),
                                                 ref.read(clockProvider));
    }};

}  // namespace morvado
