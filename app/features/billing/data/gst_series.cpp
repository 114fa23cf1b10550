/*
 * Numbers invoices and credit notes in one series per kind and financial year. The next number is
 * one above the larger of a count kept in the preferences and the highest number found in the
 * stored documents. There are two ways to it: a plan made beforehand and drawn inside the caller's
 * transaction, or a draw that waits for its turn on a shared counter and carries the new count
 * along with it. Both end in the same check, which throws rather than give a number that is too
 * high or too long.
 */
#include "features/billing/data/gst_series.h"

#include "domain/gst_financial_year.h"

#include <QStringList>

#include <algorithm>
#include <vector>

namespace morvado {

namespace {

// "25-26" of "2025-26".
QString shortYearOf(const QString& financialYear) { return financialYear.mid(2); }
// "2526" of "2025-26".
QString compactYearOf(const QString& financialYear) { return shortYearOf(financialYear).remove(u'-'); }

// Letters, digits, '-' and '/': what GST allows in a document number.
bool isGstNumberCharacter(QChar c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'/';
}

// The longest head with which the year's last number fits: "/2526/9999999" leaves three characters.
constexpr int digitsOf(std::int64_t number) { return number < 10 ? 1 : 1 + digitsOf(number / 10); }
// The 6 stands for two slashes and the four digits of the compact year.
constexpr int kGstPrefixMaxLength = kGstDocumentNumberMaxLength - 6 - digitsOf(kGstSeriesLastNumber);

// Bills are dated by the same clock that picked their year, moments after the
// draw; a week either side of the year loses none of its invoices.
constexpr int kDatingMarginDays = 7;

// Finds the highest count used in the year under whatever prefix, so a changed prefix carries on
// the numbering instead of restarting it. Three patterns are needed because one year's numbers can
// be stored with three spellings of the year, and "%/25-26/%" does not match "/2025-26/". No match
// gives 0.
Task<std::int64_t> storedHighest(DatabaseExecutor db, GstDocumentKind kind, QString financialYear, QDate day) {
  const QString pattern = QStringLiteral("%/") + financialYear + QStringLiteral("/%");
  const QString shortPattern = QStringLiteral("%/") + shortYearOf(financialYear) + QStringLiteral("/%");
  const QString compactPattern = QStringLiteral("%/") + compactYearOf(financialYear) + QStringLiteral("/%");
  QString sql;
  std::vector<SqlValue> arguments;
  if (kind == GstDocumentKind::invoice) {
    const int start = financialYearStart(day);
    // For 2025-26 the window runs from 25 March 2025 up to, but not including, 8 April 2026, in
    // seconds since the epoch.
    const std::int64_t from = QDate(start, 4, 1).addDays(-kDatingMarginDays).startOfDay().toSecsSinceEpoch();
    const std::int64_t until = QDate(start + 1, 4, 1).addDays(kDatingMarginDays).startOfDay().toSecsSinceEpoch();
    const QString condition = QStringLiteral(
        " WHERE (invoice_no LIKE ? OR invoice_no LIKE ? OR invoice_no LIKE ?) AND bill_date_time >= ? AND "
        "bill_date_time < ?");
    sql = QStringLiteral("SELECT invoice_no AS number FROM bills") + condition +
          QStringLiteral(" UNION ALL SELECT invoice_no FROM archived_bills") + condition;
    // The condition appears twice, for bills and for archived bills, so its five values are bound
    // twice in the same order.
    arguments = {pattern, shortPattern, compactPattern, from, until, pattern, shortPattern, compactPattern, from, until};
  } else {
    sql = QStringLiteral("SELECT credit_note_no AS number FROM sales_returns WHERE credit_note_no LIKE ? OR "
                         "credit_note_no LIKE ? OR credit_note_no LIKE ?");
    arguments = {pattern, shortPattern, compactPattern};
  }
  const CustomSelect select = db.customSelect(std::move(sql), std::move(arguments));
  Task<std::vector<QueryRow>> reading = select.get();
  const std::vector<QueryRow> rows = co_await std::move(reading);
  std::int64_t highest = 0;
  for (const QueryRow& row : rows) {
    const QString number = row.read<QString>(QStringLiteral("number"));
    // Compared as numbers, not as text, where "9999" would sort above "10000". A row that matched
    // a pattern only inside its prefix yields no count and adds 0.
    highest = std::max(highest, gstDocumentCount(number, financialYear).value_or(0));
  }
  co_return highest;
}

// The number as printed, or GstNumberRefused: the year has none left, or the head leaves it no room.
QString givableNumber(GstDocumentKind kind, const QString& prefix, const QString& financialYear, std::int64_t number) {
  const QString kindName = kind == GstDocumentKind::invoice ? QStringLiteral("invoice") : QStringLiteral("credit-note");
  if (number > kGstSeriesLastNumber) {
    throw GstNumberRefused(QStringLiteral("The %1 numbers of %2 are used up: GST numbers have at most %3 characters")
                               .arg(kindName, financialYear)
                               .arg(kGstDocumentNumberMaxLength)
                               .toStdString());
  }
  QString text = gstDocumentNumber(kind, prefix, financialYear, number);
  // Reached when even the compact year did not make the text fit, since gstDocumentNumber returns
  // its last form whatever the length.
  if (text.size() > kGstDocumentNumberMaxLength) {
    throw GstNumberRefused(QStringLiteral("The next %1 number %2 is longer than GST's %3 characters; choose a shorter "
                                          "invoice prefix")
                               .arg(kindName, text)
                               .arg(kGstDocumentNumberMaxLength)
                               .toStdString());
  }
  return text;
}

}  // namespace

QString gstSeriesKindName(GstDocumentKind kind) {
  return kind == GstDocumentKind::invoice ? QStringLiteral("inv") : QStringLiteral("cn");
}

// The year is part of the key, as in "gst_series_inv_2025-26", so a new year finds no count and
// starts again at 1.
QString gstSeriesKey(GstDocumentKind kind, const QString& financialYear) {
  return QStringLiteral("gst_series_") + gstSeriesKindName(kind) + QLatin1Char('_') + financialYear;
}

// Takes the first spelling of the year that fits, from longest to shortest. With 16 characters
// allowed, "INV/2025-26/0001" just fits, 10000 becomes "INV/25-26/10000" and 9999999 becomes
// "INV/2526/9999999". The count is padded to four digits but never cut.
QString gstDocumentNumber(GstDocumentKind kind, const QString& prefix, const QString& financialYear,
                          std::int64_t number) {
  QString head = prefix.trimmed();
  if (head.isEmpty()) head = gstSeriesKindName(kind).toUpper();
  const QString count = QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0'));
  QString form;
  for (const QString& year : {financialYear, shortYearOf(financialYear), compactYearOf(financialYear)}) {
    form = head + QLatin1Char('/') + year + QLatin1Char('/') + count;
    if (form.size() <= kGstDocumentNumberMaxLength) break;
  }
  return form;
}

// Reads from the end, because a prefix may itself contain slashes: "A/B/25-26/0012" gives 12 for
// 2025-26. Another year or fewer than three parts gives none.
std::optional<std::int64_t> gstDocumentCount(const QString& documentNumber, const QString& financialYear) {
  const QStringList parts = documentNumber.split(QLatin1Char('/'));
  if (parts.size() < 3) return std::nullopt;
  const QString& year = parts[parts.size() - 2];
  if (year != financialYear && year != shortYearOf(financialYear) && year != compactYearOf(financialYear)) {
    return std::nullopt;
  }
  const QString& count = parts.back();
  // toLongLong alone would also accept a sign or surrounding spaces; digits too many for 64 bits
  // pass here and fail at its ok flag.
  if (count.isEmpty() || !std::all_of(count.begin(), count.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })) {
    return std::nullopt;
  }
  bool ok = false;
  const std::int64_t value = count.toLongLong(&ok);
  return ok ? std::optional<std::int64_t>(value) : std::nullopt;
}

std::optional<QString> gstPrefixCharacterProblem(const QString& prefix) {
  const QString head = prefix.trimmed();
  if (!std::all_of(head.begin(), head.end(), isGstNumberCharacter)) {
    return QStringLiteral("The invoice prefix can hold only letters, digits, '-' and '/'");
  }
  return std::nullopt;
}

// A prefix within this length leaves room for every number of the year; a blank one passes, as the
// kind's own name then stands in.
std::optional<QString> gstPrefixProblem(const QString& prefix) {
  if (std::optional<QString> problem = gstPrefixCharacterProblem(prefix)) return problem;
  if (prefix.trimmed().size() > kGstPrefixMaxLength) {
    return QStringLiteral("The invoice prefix can be at most %1 characters: a GST invoice number has at most %2")
        .arg(kGstPrefixMaxLength)
        .arg(kGstDocumentNumberMaxLength);
  }
  return std::nullopt;
}

GstSeries::GstSeries(std::shared_ptr<AppDatabase> database, std::shared_ptr<Preferences> preferences,
                     std::shared_ptr<Clock> clock)
    : database_(std::move(database)), preferences_(std::move(preferences)), clock_(std::move(clock)) {}

Task<NumberDraw> GstSeries::nextInvoiceNo(QString prefix) const {
  return next(GstDocumentKind::invoice, std::move(prefix), database_, preferences_, clock_, invoices_);
}

Task<NumberDraw> GstSeries::nextCreditNoteNo() const {
  return next(GstDocumentKind::creditNote, QStringLiteral("CN"), database_, preferences_, clock_, creditNotes_);
}

Task<GstNumberPlan> GstSeries::invoicePlan(QString prefix) const {
  return planOf(GstDocumentKind::invoice, std::move(prefix), preferences_, clock_);
}

Task<GstNumberPlan> GstSeries::creditNotePlan() const {
  return planOf(GstDocumentKind::creditNote, QStringLiteral("CN"), preferences_, clock_);
}

Task<GstNumberPlan> GstSeries::planOf(GstDocumentKind kind, QString prefix, std::shared_ptr<Preferences> preferences,
                                      std::shared_ptr<Clock> clock) {
  // The stored count can be read only once the preferences are loaded. The day is fixed here too,
  // so a plan made on 31 March draws from that year even if its transaction runs after midnight.
  co_await preferences->load();
  const QDate today = clock->now().date();
  const QString key = gstSeriesKey(kind, financialYearLabel(today));
  co_return GstNumberPlan{.kind = kind,
                          .prefix = std::move(prefix),
                          .today = today,
                          .counterFloor = NumberCounter::storedCount(*preferences, key).value_or(0)};
}

// Reads the highest number through the transaction, so it also sees what that transaction has
// already written. With a floor of 41 and a highest of 40 it gives 42. Nothing is stored here: the
// number counts as used once the caller writes it to its document, in the same transaction.
Task<QString> GstSeries::drawIn(Transaction tx, GstNumberPlan plan) {
  const QString year = financialYearLabel(plan.today);
  Task<std::int64_t> reading = storedHighest(tx, plan.kind, year, plan.today);
  const std::int64_t highest = co_await std::move(reading);
  co_return givableNumber(plan.kind, plan.prefix, year, std::max(plan.counterFloor, highest) + 1);
}

Task<NumberDraw> GstSeries::next(GstDocumentKind kind, QString prefix, std::shared_ptr<AppDatabase> database,
                                 std::shared_ptr<Preferences> preferences, std::shared_ptr<Clock> clock,
                                 std::shared_ptr<NumberCounter> counter) {
  // The turn comes before any reading, so two draws on the same counter cannot both see the same
  // highest number. It then moves into the returned draw and is held beyond this function.
  NumberTurn turn = co_await NumberCounter::nextTurn(counter);
  Task<GstNumberPlan> planning = planOf(kind, prefix, preferences, clock);
  const GstNumberPlan plan = co_await std::move(planning);
  const QString year = financialYearLabel(plan.today);
  const QString key = gstSeriesKey(kind, year);
  // Read each time: numbers drawn inside other transactions pass no counter.
  Task<std::int64_t> reading = storedHighest(*database, kind, year, plan.today);
  const std::int64_t highest = co_await std::move(reading);
  const std::int64_t number = std::max(plan.counterFloor, highest) + 1;
  QString text = givableNumber(kind, prefix, year, number);
  // The new count is not written here; it travels with the draw as its confirmation.
  NumberDraw::Confirmation confirmation{.writes = {{key, Preferences::Value(qint64{number})}}};
  co_return NumberDraw(number, std::move(text), std::move(turn), std::move(counter), std::move(preferences),
                       std::move(confirmation));
}

const Provider<std::shared_ptr<GstSeries>> gstSeriesProvider{
    "gstSeriesProvider", [](Ref& ref) {
      return std::make_shared<GstSeries>(ref.watch(appDatabaseProvider), ref.read(preferencesProvider),
                                         ref.read(clockProvider));
    }};

}  // namespace morvado
