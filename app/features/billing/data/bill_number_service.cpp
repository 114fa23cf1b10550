#include "features/billing/data/bill_number_service.h"

#include "core/logging/app_log.h"
#include "features/billing/data/bill_number_mode.h"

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

// The highest bill number of the day (or of all days) in live and archived bills,
// and reserved for a table's bill (that day, or ever); read by `db`, inside the
// transaction that stores the next one or outside it.
Task<std::int64_t> storedHighest(DatabaseExecutor db, std::optional<QDate> day) {
  QString dayCondition;
  QString reservedCondition;
  std::vector<SqlValue> arguments;
  if (day) {
    dayCondition = QStringLiteral(" WHERE bill_date_time >= ? AND bill_date_time < ?");
    // A file of before the reservation's day was kept: the table's order was held that day.
    reservedCondition = QStringLiteral(" WHERE COALESCE(bill_number_reserved_at, held_at) >= ? AND "
                                       "COALESCE(bill_number_reserved_at, held_at) < ?");
    const std::int64_t from = day->startOfDay().toSecsSinceEpoch();
    const std::int64_t until = day->addDays(1).startOfDay().toSecsSinceEpoch();
    arguments = {from, until, from, until, from, until};
  }
  const CustomSelect select = db.customSelect(
      QStringLiteral("SELECT MAX(n) AS highest FROM (SELECT MAX(bill_number) AS n FROM bills") + dayCondition +
          QStringLiteral(" UNION ALL SELECT MAX(bill_number) FROM archived_bills") + dayCondition +
          QStringLiteral(" UNION ALL SELECT MAX(reserved_bill_number) FROM held_bills") + reservedCondition +
          QStringLiteral(")"),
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
  if (plan.daily && storedText(*preferences, kLastDateKey) != billNumberDateKey(plan.today)) plan.counterFloor = 0;
  co_return plan;
}

Task<std::int64_t> BillNumberService::drawIn(Transaction tx, BillNumberPlan plan) {
  Task<std::int64_t> reading = storedHighest(tx, plan.daily ? std::optional<QDate>(plan.today) : std::nullopt);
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
  Task<std::int64_t> reading = storedHighest(*database, plan.daily ? std::optional<QDate>(plan.today) : std::nullopt);
  const std::int64_t highest = co_await std::move(reading);

  const std::int64_t number = std::max(plan.counterFloor, highest) + 1;
  NumberDraw::Confirmation confirmation{
      .writes = {{kCounterKey, Preferences::Value(qint64{number})}, {kLastDateKey, Preferences::Value(todayKey)}},
  };
  co_return NumberDraw(number, QString::number(number), std::move(turn), std::move(counter), std::move(preferences),
                       std::move(confirmation));
}

}  // namespace morvado
