/*
 * Builds the SQL that keeps two sales summaries, one by quarter hour and payment mode, one by day
 * and item, in step with the live and archived bills. Triggers add a bill's or line's share with
 * sign 1 and take it away with sign -1, dropping rows whose count reaches zero. The rebuild
 * computes the same figures from scratch out of the same value expressions, so both ways must
 * agree. Nothing is executed here; the functions return statement text.
 */
#include "core/database/sales_summary.h"

#include "core/database/sql_amounts.h"

#include <QStringList>

namespace morvado {

namespace {

// A bill table, its line table, and whether they are the archive.
struct BillTables {
  QString bills;
  QString lines;
  // Stored as 0 or 1 and part of the key of sales_line_days, so live and archived lines of one day
  // stay in separate rows. The quarter hours have no such column and add both together.
  int archived;
};

const BillTables kLiveTables{QStringLiteral("bills"), QStringLiteral("bill_items"), 0};
const BillTables kArchiveTables{QStringLiteral("archived_bills"), QStringLiteral("archived_bill_items"), 1};

// The first two columns are the key, the rest are summed. The lists are split at comma and space,
// so that separator must stay exact, and quarterValues must keep the same order.
const QString kQuarterColumns = QStringLiteral("quarter, payment_mode, bills, revenue, net_sales");
// The first four columns are the key; callers pass that 4 to addedUp, summed and keyOf.
const QString kLineDayColumns =
    QStringLiteral("day, archived, item_id, item_name, lines, quantity, revenue, cost, costless");

// The bucket of a stored second, rounded down (also before 1970).
QString bucketOf(const QString& seconds, std::int64_t size) {
  const QString whole = QStringLiteral("CAST(%1 AS INTEGER)").arg(seconds);
  // SQLite's % keeps the sign of the dividend, so the remainder is shifted to be non-negative
  // first. With size 900, second -1 gives remainder 899, then (-1 - 899) / 900 = -1, where plain
  // division would give 0. The space after each percent sign matters: this text goes through a
  // further arg call in dropEmptyDay, where a percent sign directly before a digit could be taken
  // for a place marker.
  return QStringLiteral("((%1 - ((%1 % %2) + %2) % %2) / %2)").arg(whole).arg(size);
}

QString countedBill(const QString& bill) {
  // A NULL status compared with != yields NULL, which WHERE treats as false, so without the first
  // test bills with no status would drop out.
  return QStringLiteral("(%1.status IS NULL OR %1.status != 'voided')").arg(bill);
}

QString modeOf(const QString& bill) {
  // NULL, empty and blank modes all become the empty string. A NULL key would never match in ON
  // CONFLICT or in the equality test of dropEmptyQuarter.
  return QStringLiteral("COALESCE(TRIM(%1.payment_mode, char(32, 9, 10, 13)), '')").arg(bill);
}

QString quarterOf(const QString& bill) {
  return bucketOf(bill + QStringLiteral(".bill_date_time"), kSalesQuarterSeconds);
}
QString dayOf(const QString& bill) { return bucketOf(bill + QStringLiteral(".bill_date_time"), kSalesDaySeconds); }

// What one bill adds to its quarter hour (`sign` -1 takes it away), in the order of kQuarterColumns.
QStringList quarterValues(const QString& bill, int sign) {
  const QString total = paiseOf(bill + QStringLiteral(".total_amount"));
  const QString tax = paiseOf(bill + QStringLiteral(".tax_amount"));
  // With sign -1, a total of 11800 and a tax of 1800 give bills -1, revenue -11800 and net sales
  // -10000, the exact opposite of what sign 1 added.
  return {quarterOf(bill), modeOf(bill), QString::number(sign), QStringLiteral("%1 * %2").arg(sign).arg(total),
          QStringLiteral("%1 * (%2 - %3)").arg(sign).arg(total, tax)};
}

// What one line of a bill adds to its day, in the order of kLineDayColumns.
QStringList lineDayValues(const QString& line, const QString& bill, int archived, int sign) {
  // A line without a cost price adds 0 to cost and 1 to costless, as IS NULL yields 1 or 0, so a
  // reader can tell an unknown cost from a cost of zero.
  const QString s = QString::number(sign);
  return {dayOf(bill),
          QString::number(archived),
          QStringLiteral("COALESCE(%1.item_id, 0)").arg(line),
          line + QStringLiteral(".item_name"),
          s,
          s + QStringLiteral(" * ") + thousandthsOf(line + QStringLiteral(".quantity")),
          s + QStringLiteral(" * ") + paiseOf(line + QStringLiteral(".total")),
          s + QStringLiteral(" * COALESCE(%1, 0)")
                  .arg(millionthsOf(QStringLiteral("%1.cost_price * %1.quantity").arg(line))),
          s + QStringLiteral(" * (%1.cost_price IS NULL)").arg(line)};
}

QString addedUp(const QString& columns, int keyColumns) {
  QStringList sums;
  const QStringList names = columns.split(QStringLiteral(", "));
  // Here excluded is the row that failed to insert, so its signed values are added to the stored
  // ones, as in "bills = bills + excluded.bills".
  for (int i = keyColumns; i < names.size(); ++i) sums << QStringLiteral("%1 = %1 + excluded.%1").arg(names[i]);
  return sums.join(QStringLiteral(", "));
}

// A bill's part in its quarter hour, when it counts.
QString addBill(const QString& bill, int sign) {
  // The SELECT has no FROM and gives one row, or none for a voided bill. ON CONFLICT needs a
  // unique key on exactly (quarter, payment_mode) in the table.
  return QStringLiteral("INSERT INTO sales_quarter_hours (%1) SELECT %2 WHERE %3 ON CONFLICT (quarter, payment_mode) "
                        "DO UPDATE SET %4;")
      .arg(kQuarterColumns, quarterValues(bill, sign).join(QStringLiteral(", ")), countedBill(bill),
           addedUp(kQuarterColumns, 2));
}

QString dropEmptyQuarter(const QString& bill) {
  // Runs after the bill was taken away. The rebuild yields no row for a quarter without counted
  // bills, so a row left at zero would make the two differ.
  return QStringLiteral("DELETE FROM sales_quarter_hours WHERE quarter = %1 AND payment_mode = %2 AND bills = 0;")
      .arg(quarterOf(bill), modeOf(bill));
}

// The parts of the lines `source` selects (a FROM ... WHERE naming the line and its bill) in their days.
QString addLines(const QString& source, const QString& line, const QString& bill, int archived, int sign) {
  // The condition on the bill is joined with AND, so `source` must already end in a WHERE clause.
  return QStringLiteral("INSERT INTO sales_line_days (%1) SELECT %2 FROM %3 AND %4 ON CONFLICT (day, archived, "
                        "item_id, item_name) DO UPDATE SET %5;")
      .arg(kLineDayColumns, lineDayValues(line, bill, archived, sign).join(QStringLiteral(", ")), source,
           countedBill(bill), addedUp(kLineDayColumns, 4));
}

QString dropEmptyDay(const QString& bill, int archived) {
  // Covers every item of the day, since one bill may have emptied several item rows at once.
  return QStringLiteral("DELETE FROM sales_line_days WHERE day = %1 AND archived = %2 AND lines = 0;")
      .arg(dayOf(bill))
      .arg(archived);
}

QString dropEmptyLineDay(const BillTables& tables, const QString& line) {
  // Looks the day up through the line's bill. When that bill is gone the subquery is empty and
  // nothing is deleted.
  return QStringLiteral("DELETE FROM sales_line_days WHERE day IN (SELECT %1 FROM %2 b WHERE b.id = %3.bill_id) AND "
                        "archived = %4 AND item_id = COALESCE(%3.item_id, 0) AND item_name = %3.item_name AND "
                        "lines = 0;")
      .arg(dayOf(QStringLiteral("b")), tables.bills, line)
      .arg(tables.archived);
}

QString linesOfBill(const BillTables& tables, const QString& bill) {
  return QStringLiteral("%1 l WHERE l.bill_id = %2.id").arg(tables.lines, bill);
}

QString billOfLine(const BillTables& tables, const QString& line) {
  return QStringLiteral("%1 b WHERE b.id = %2.bill_id").arg(tables.bills, line);
}

QString trigger(const QString& name, const QString& event, const QStringList& body) {
  // Each body statement brings its own semicolon, which SQLite requires before END.
  return QStringLiteral("CREATE TRIGGER %1 AFTER %2 BEGIN %3 END").arg(name, event, body.join(u' '));
}

// Lines count only while their bill exists. A line written before its bill finds no bill and adds
// nothing, and one deleted after its bill takes nothing away a second time. Archiving a bill adds
// it on one side and removes it on the other, so its quarter hour ends up unchanged while its
// lines move from archived 0 to 1.
void addTriggers(std::vector<QString>& statements, const BillTables& t) {
  const QString newBill = QStringLiteral("NEW");
  const QString oldBill = QStringLiteral("OLD");
  const QString l = QStringLiteral("l");
  const QString b = QStringLiteral("b");
  // A bill's lines may be written before it: the bill brings those with it, and takes them when it goes.
  statements.push_back(trigger(t.bills + QStringLiteral("_sales_insert"), QStringLiteral("INSERT ON ") + t.bills,
                               {addBill(newBill, 1), addLines(linesOfBill(t, newBill), l, newBill, t.archived, 1)}));
  statements.push_back(trigger(t.bills + QStringLiteral("_sales_delete"), QStringLiteral("DELETE ON ") + t.bills,
                               {addBill(oldBill, -1), dropEmptyQuarter(oldBill),
                                addLines(linesOfBill(t, oldBill), l, oldBill, t.archived, -1),
                                dropEmptyDay(oldBill, t.archived)}));
  // Takes the old state out and puts the new one in, so a changed date, mode or status moves the
  // bill between rows. A column newly used by the value expressions must also join the UPDATE OF
  // list, or changes to it would go unnoticed.
  statements.push_back(trigger(
      t.bills + QStringLiteral("_sales_update"),
      QStringLiteral("UPDATE OF id, bill_date_time, status, total_amount, tax_amount, payment_mode ON ") + t.bills,
      {addBill(oldBill, -1), dropEmptyQuarter(oldBill), addBill(newBill, 1),
       addLines(linesOfBill(t, oldBill), l, oldBill, t.archived, -1), dropEmptyDay(oldBill, t.archived),
       addLines(linesOfBill(t, newBill), l, newBill, t.archived, 1)}));
  statements.push_back(trigger(t.lines + QStringLiteral("_sales_insert"), QStringLiteral("INSERT ON ") + t.lines,
                               {addLines(billOfLine(t, newBill), newBill, b, t.archived, 1)}));
  statements.push_back(trigger(t.lines + QStringLiteral("_sales_delete"), QStringLiteral("DELETE ON ") + t.lines,
                               {addLines(billOfLine(t, oldBill), oldBill, b, t.archived, -1),
                                dropEmptyLineDay(t, oldBill)}));
  // For the only line of its item and day, the count goes from 1 to 0, the row is deleted, and the
  // last statement inserts it afresh with the new values.
  statements.push_back(trigger(
      t.lines + QStringLiteral("_sales_update"),
      QStringLiteral("UPDATE OF bill_id, item_id, item_name, quantity, total, cost_price ON ") + t.lines,
      {addLines(billOfLine(t, oldBill), oldBill, b, t.archived, -1), dropEmptyLineDay(t, oldBill),
       addLines(billOfLine(t, newBill), newBill, b, t.archived, 1)}));
}

QString named(const QStringList& values, const QString& columns) {
  const QStringList names = columns.split(QStringLiteral(", "));
  QStringList out;
  // Pairs by position, so `columns` needs at least as many names as there are values.
  for (int i = 0; i < values.size(); ++i) out << values[i] + QStringLiteral(" AS ") + names[i];
  return out.join(QStringLiteral(", "));
}

QString summed(const QString& columns, int keyColumns) {
  QStringList out;
  const QStringList names = columns.split(QStringLiteral(", "));
  for (int i = 0; i < names.size(); ++i) {
    out << (i < keyColumns ? names[i] : QStringLiteral("SUM(%1) AS %1").arg(names[i]));
  }
  return out.join(QStringLiteral(", "));
}

QString keyOf(const QString& columns, int keyColumns) {
  return columns.split(QStringLiteral(", ")).mid(0, keyColumns).join(QStringLiteral(", "));
}

}  // namespace

const std::vector<QString>& salesSummaryIndexStatements() {
  // Each index holds all the columns of its list, key first, so a query using just these can be
  // answered from the index without visiting the table.
  static const std::vector<QString> statements{
      QStringLiteral("CREATE INDEX idx_sales_quarter_hours_read ON sales_quarter_hours (%1)").arg(kQuarterColumns),
      QStringLiteral("CREATE INDEX idx_sales_line_days_read ON sales_line_days (%1)").arg(kLineDayColumns)};
  return statements;
}

const std::vector<QString>& salesSummaryTriggerStatements() {
  static const std::vector<QString> statements = [] {
    std::vector<QString> all;
    addTriggers(all, kLiveTables);
    addTriggers(all, kArchiveTables);
    return all;
  }();
  return statements;
}

QString salesQuarterHoursFromBills() {
  QStringList branches;
  // UNION ALL keeps equal rows. Two bills with the same quarter, mode and amounts would merge into
  // one under a plain UNION and be counted once.
  for (const BillTables* t : {&kLiveTables, &kArchiveTables}) {
    branches << QStringLiteral("SELECT %1 FROM %2 b WHERE %3")
                    .arg(named(quarterValues(QStringLiteral("b"), 1), kQuarterColumns), t->bills,
                         countedBill(QStringLiteral("b")));
  }
  return QStringLiteral("SELECT %1 FROM (%2) GROUP BY %3")
      .arg(summed(kQuarterColumns, 2), branches.join(QStringLiteral(" UNION ALL ")), keyOf(kQuarterColumns, 2));
}

QString salesLineDaysFromBills() {
  QStringList branches;
  for (const BillTables* t : {&kLiveTables, &kArchiveTables}) {
    // The inner join leaves out lines whose bill does not exist, just as the triggers do.
    branches << QStringLiteral("SELECT %1 FROM %2 l JOIN %3 b ON b.id = l.bill_id WHERE %4")
                    .arg(named(lineDayValues(QStringLiteral("l"), QStringLiteral("b"), t->archived, 1),
                               kLineDayColumns),
                         t->lines, t->bills, countedBill(QStringLiteral("b")));
  }
  return QStringLiteral("SELECT %1 FROM (%2) GROUP BY %3")
      .arg(summed(kLineDayColumns, 4), branches.join(QStringLiteral(" UNION ALL ")), keyOf(kLineDayColumns, 4));
}

std::vector<QString> salesSummaryRebuildStatements() {
  // Each table is emptied before it is filled, because these inserts have no ON CONFLICT clause
  // and would clash with rows still there.
  return {QStringLiteral("DELETE FROM sales_quarter_hours"),
          QStringLiteral("INSERT INTO sales_quarter_hours (%1) %2").arg(kQuarterColumns, salesQuarterHoursFromBills()),
          QStringLiteral("DELETE FROM sales_line_days"),
          QStringLiteral("INSERT INTO sales_line_days (%1) %2").arg(kLineDayColumns, salesLineDaysFromBills())};
}

}  // namespace morvado
