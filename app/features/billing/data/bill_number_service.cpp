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

// The series a number belongs to: every number, and the numbers of its day.
const QString kAllNumbers = QStringLiteral("all");
QString daySeries(const QString& dateKey) { return QStringLiteral("day ") + dateKey; }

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
// and every number reserved for a table's bill: those are the day's too, whichever
// day the reservation was made.
Task<std::int64_t> storedHighest(std::shared_ptr<AppDatabase> database, std::optional<QDate> day) {
  QString dayCondition;
  std::vector<SqlValue> arguments;
  if (day) {
    dayCondition = QStringLiteral(" WHERE bill_date_time >= ? AND bill_date_time < ?");
    const std::int64_t from = day->startOfDay().toSecsSinceEpoch();
    const std::int64_t until = day->addDays(1).startOfDay().toSecsSinceEpoch();
    arguments = {from, until, from, until};
  }
  const CustomSelect select = database->customSelect(
      QStringLiteral("SELECT MAX(n) AS highest FROM (SELECT MAX(bill_number) AS n FROM bills") + dayCondition +
          QStringLiteral(" UNION ALL SELECT MAX(bill_number) FROM archived_bills") + dayCondition +
          QStringLiteral(" UNION ALL SELECT MAX(reserved_bill_number) FROM held_bills)"),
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

Task<NumberDraw> BillNumberService::draw(std::shared_ptr<AppDatabase> database,
                                         std::shared_ptr<Preferences> preferences, std::shared_ptr<Clock> clock,
                                         std::shared_ptr<NumberCounter> counter) {
  NumberTurn turn = co_await NumberCounter::nextTurn(counter);
  co_await preferences->load();
  const bool daily = billNumberModeFromPref(storedText(*preferences, QString::fromLatin1(kBillNumberModeKey))) ==
                     BillNumberMode::daily;
  const QDate today = clock->now().date();
  const QString todayKey = billNumberDateKey(today);

  std::int64_t last = NumberCounter::storedCount(*preferences, kCounterKey).value_or(0);
  if (daily && storedText(*preferences, kLastDateKey) != todayKey) last = 0;

  const QString series = daily ? daySeries(todayKey) : kAllNumbers;
  std::optional<std::int64_t> highest = counter->knownHighest(series);
  if (!highest) {
    Task<std::int64_t> reading = storedHighest(database, daily ? std::optional<QDate>(today) : std::nullopt);
    highest = co_await std::move(reading);
    counter->rememberStoredHighest(series, *highest);
  }

  const std::int64_t number = std::max(last, *highest) + 1;
  NumberDraw::Confirmation confirmation{
      .series = {kAllNumbers, daySeries(todayKey)},
      .writes = {{kCounterKey, Preferences::Value(qint64{number})}, {kLastDateKey, Preferences::Value(todayKey)}},
  };
  co_return NumberDraw(number, QString::number(number), std::move(turn), std::move(counter), std::move(preferences),
                       std::move(confirmation));
}

}  // namespace morvado
