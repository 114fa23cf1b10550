/*
 * Reads a period's sold lines, return lines and document numbers from the database and turns them
 * into a GstReturnData. compute() hands computeIn() to a read session; there the line queries come
 * back sorted, so readSales and readCreditNotes can gather neighbouring rows into one document and
 * pass it to a GstReturnBuilder, which is finished after both. The document series has queries of
 * its own because it also covers voided bills. The select lists and the column positions used in
 * the row callbacks belong together: a column added in the middle shifts the indexes after it.
 */
#include "features/gst/data/gst_returns.h"

#include "core/database/read_snapshot.h"
#include "core/utils/double_text.h"
#include "domain/gst_identification_number.h"
#include "features/gst/data/gst_return_builder.h"
#include "features/reports/data/report_values.h"

#include <algorithm>

namespace morvado {

namespace {

const QString kGstinWarning =
    QStringLiteral("Shop GSTIN is missing or invalid — add it in Shop Profile before filing.");

// Every counted line of the period with its bill, ordered by bill time, bill and line, so each bill's lines come
// together and bills in the order they were made (the live and the archived half merged). A line's unit is the one
// it was sold in; a line stored before bills kept units takes its item's.
QString soldLinesSql() {
  // Used twice, for live and archived tables, so the columns match for the union. Each half has
  // its own pair of ? for the period, so the range is bound twice.
  const QString half = QStringLiteral(
      "SELECT b.id AS bill_id, b.bill_date_time AS bill_time, l.id AS line_id, b.invoice_no, b.bill_number, "
      "b.total_amount, b.customer_gstin, b.customer_name, b.place_of_supply, l.item_name, l.hsn_code, l.tax_percent, "
      "%1, l.total, COALESCE(l.sell_unit, i.sell_unit) FROM %2 l JOIN %3 b ON b.id = l.bill_id LEFT JOIN items i ON i.id = l.item_id "
      "WHERE b.bill_date_time >= ? AND b.bill_date_time < ? AND %4");
  // The stock quantity is preferred, and the quantity as entered is used only where it is null.
  const QString quantity = thousandthsOf(QStringLiteral("COALESCE(l.stock_qty, l.quantity)"));
  const QString counted = countedBill(QStringLiteral("b"));
  // An ORDER BY after UNION ALL sorts the merged rows, so it has to name the result columns, which
  // is why the first three have aliases.
  return half.arg(quantity, QStringLiteral("bill_items"), QStringLiteral("bills"), counted) +
         QStringLiteral(" UNION ALL ") +
         half.arg(quantity, QStringLiteral("archived_bill_items"), QStringLiteral("archived_bills"), counted) +
         QStringLiteral(" ORDER BY bill_time, bill_id, line_id");
}

// Every return line of the period with the bill it returns goods from, live or archived. Its unit is the one its
// item was sold in on that bill (the line of the same name first), so it takes back from the sale's HSN row.
QString returnedLinesSql() {
  // Picks the bill first, then the column. A COALESCE over both would fill a null field of the
  // live bill from an archived one.
  const auto sold = [](const char* column) {
    return QStringLiteral("CASE WHEN b.id IS NOT NULL THEN b.%1 ELSE ab.%1 END").arg(QString::fromLatin1(column));
  };
  // The first line of the item on the sold bill, of the same name when `sameName`.
  const auto soldUnit = [](const char* lines, bool sameName) {
    return QStringLiteral("(SELECT s.sell_unit FROM %1 s WHERE s.bill_id = r.original_bill_id "
                          "AND s.item_id = ri.item_id AND s.sell_unit IS NOT NULL%2 ORDER BY s.id LIMIT 1)")
        .arg(QString::fromLatin1(lines), sameName ? QStringLiteral(" AND s.item_name = ri.item_name") : QString());
  };
  // The first unit found wins: same name on the live bill, same name on the archived one, then any
  // line of the item in the same order, and last the item's present unit.
  const QString unit = QStringLiteral("COALESCE(%1, %2, %3, %4, i.sell_unit)")
                           .arg(soldUnit("bill_items", true), soldUnit("archived_bill_items", true),
                                soldUnit("bill_items", false), soldUnit("archived_bill_items", false));
  // Left joins keep a return line whose item or sold bill no longer exists; an inner join would
  // drop its refund from the return. The unit, %6, stands before %2, so it is column 9 and the
  // sold bill's fields are 10 to 13.
  return QStringLiteral(
             "SELECT r.id, r.return_date_time, r.refund_total, r.credit_note_no, ri.line_total, ri.tax_percent, %1, "
             "ri.hsn_code, ri.item_name, %6, %2, %3, %4, %5 "
             "FROM sales_return_items ri JOIN sales_returns r ON r.id = ri.return_id "
             "LEFT JOIN items i ON i.id = ri.item_id LEFT JOIN bills b ON b.id = r.original_bill_id "
             "LEFT JOIN archived_bills ab ON ab.id = r.original_bill_id "
             "WHERE r.return_date_time >= ? AND r.return_date_time < ? ORDER BY r.return_date_time, r.id, ri.id")
      .arg(thousandthsOf(QStringLiteral("ri.quantity")), sold("customer_gstin"), sold("customer_name"),
           sold("place_of_supply"), sold("total_amount"), unit);
}

// Shown in the period's zone, so that a document near midnight gets a date inside the period that
// selected it.
QDateTime storedTime(const SqlValue& seconds, const ReportRange& period) {
  return QDateTime::fromSecsSinceEpoch(integerValue(seconds), period.zone());
}

// Gathers rows into a bill until the id changes. This needs the query's order: if a bill's lines
// were scattered, it would be added several times, each time scaled to the full bill total. A bill
// without lines yields no row and is never added.
void readSales(SqliteSession& session, const ReportRange& period, GstReturnBuilder& builder) {
  std::optional<GstSoldBill> bill;
  forEachRow(session, soldLinesSql(), rangeArguments(period), [&](std::vector<SqlValue>& row) {
    const std::int64_t id = integerValue(row[0]);
    if (!bill || bill->id != id) {
      // The bill gathered so far is complete once another id appears.
      if (bill) builder.addBill(*bill);
      bill = GstSoldBill{.id = id,
                         .time = storedTime(row[1], period),
                         .invoiceNo = textValue(row[3]),
                         .billNumber = isNull(row[4]) ? std::nullopt : std::optional(integerValue(row[4])),
                         .total = moneyValue(row[5]),
                         .customerGstin = textValue(row[6]),
                         .customerName = textValue(row[7]),
                         .placeOfSupply = textValue(row[8]),
                         .lines = {}};
    }
    bill->lines.push_back({.total = moneyValue(row[13]),
                           .taxPercent = realValue(row[11]),
                           .quantityThousandths = integerValue(row[12]),
                           .hsnCode = textValue(row[10]),
                           .itemName = textValue(row[9]).value_or(QString()),
                           .sellUnit = textValue(row[14])});
  });
  // The last bill has no following row to close it; with no rows at all there is nothing to add.
  if (bill) builder.addBill(*bill);
}

// Gathers neighbouring rows into notes as readSales does for bills. Its query has a single pair of
// ?, so the range is bound once.
void readCreditNotes(SqliteSession& session, const ReportRange& period, GstReturnBuilder& builder) {
  std::optional<GstCreditNote> note;
  forEachRow(session, returnedLinesSql(), rangeArguments(period, 1), [&](std::vector<SqlValue>& row) {
    const std::int64_t id = integerValue(row[0]);
    if (!note || note->id != id) {
      if (note) builder.addCreditNote(*note);
      note = GstCreditNote{.id = id,
                           .time = storedTime(row[1], period),
                           .refundTotal = moneyValue(row[2]),
                           .creditNoteNo = textValue(row[3]),
                           .soldGstin = textValue(row[10]),
                           .soldCustomerName = textValue(row[11]),
                           .soldPlaceOfSupply = textValue(row[12]),
                           .soldTotal = moneyValue(row[13]),
                           .lines = {}};
    }
    note->lines.push_back({.total = moneyValue(row[4]),
                           .taxPercent = realValue(row[5]),
                           .quantityThousandths = integerValue(row[6]),
                           .hsnCode = textValue(row[7]),
                           .itemName = textValue(row[8]).value_or(QString()),
                           .sellUnit = textValue(row[9])});
  });
  if (note) builder.addCreditNote(*note);
}

// A document number with its last run of digits read once, for ordering a whole series.
struct DocumentNumber {
  QString text;
  std::optional<std::int64_t> number;
};

// Scans from the end for the last run of ASCII digits: "INV-2024/0042" gives 42 and "A12B" gives
// 12. No digits, or a run too long for 64 bits, gives none.
std::optional<std::int64_t> lastNumberIn(const QString& text) {
  qsizetype end = text.size();
  while (end > 0 && !(text[end - 1] >= u'0' && text[end - 1] <= u'9')) --end;
  if (end == 0) return std::nullopt;
  qsizetype start = end;
  while (start > 0 && text[start - 1] >= u'0' && text[start - 1] <= u'9') --start;
  bool fits = false;
  const std::int64_t number = QStringView(text).sliced(start, end - start).toLongLong(&fits);
  if (!fits) return std::nullopt;
  return number;
}

// Numbers decide when both are there and differ, so "INV-9" comes before "INV-10", which plain
// text would reverse. Equal numbers, as in "A-7" and "B-7", are ordered by text.
int compareNumbers(const DocumentNumber& a, const DocumentNumber& b) {
  if (a.number && b.number && *a.number != *b.number) return *a.number < *b.number ? -1 : 1;
  return a.text.compare(b.text);
}

// No documents means no row at all, not a row of zeros. The total counts all the numbers given,
// repeated and cancelled ones included.
std::optional<GstDocSeries> documentSeries(const QString& nature, const std::vector<QString>& numbers,
                                           std::int64_t cancelled) {
  if (numbers.empty()) return std::nullopt;
  std::vector<DocumentNumber> series;
  series.reserve(numbers.size());
  // Numbers are parsed once here, since the search below compares entries repeatedly.
  for (const QString& text : numbers) series.push_back({text, lastNumberIn(text)});
  const auto before = [](const DocumentNumber& a, const DocumentNumber& b) { return compareNumbers(a, b) < 0; };
  // Only the two ends are needed, so one pass replaces a sort. Both are iterators into `series`,
  // and their texts are copied into the result before it goes.
  const auto [first, last] = std::minmax_element(series.begin(), series.end(), before);
  return GstDocSeries{nature, first->text, last->text, static_cast<std::int64_t>(series.size()), cancelled};
}

// Reads the bills themselves without the counted-bill condition, so voided bills and bills without
// lines are in the series too, though addBill never sees them.
void readDocumentSeries(SqliteSession& session, const ReportRange& period, GstReturnData& data) {
  std::vector<QString> invoices;
  const QString where = QStringLiteral("WHERE bill_date_time >= ? AND bill_date_time < ?");
  forEachRow(session,
             QStringLiteral("SELECT invoice_no, bill_number, id, status FROM bills %1 UNION ALL "
                            "SELECT invoice_no, bill_number, id, status FROM archived_bills %1")
                 .arg(where),
             rangeArguments(period), [&](std::vector<SqlValue>& row) {
               std::optional<QString> number = textValue(row[0]);
               // The same fallback as in addBill, bill number and then id, so the series names a
               // bill as its invoice row does.
               if (!number) number = QString::number(isNull(row[1]) ? integerValue(row[2]) : integerValue(row[1]));
               invoices.push_back(*number);
               if (textValue(row[3]) == QStringLiteral("voided")) ++data.cancelledCount;
             });
  // Comes after the query has run to its end, because the cancelled count is gathered in its
  // callback.
  if (auto series = documentSeries(QStringLiteral("Invoices for outward supply"), invoices, data.cancelledCount)) {
    data.docs.push_back(*series);
  }

  std::vector<QString> notes;
  forEachRow(
      session,
      QStringLiteral("SELECT credit_note_no, id FROM sales_returns "
                     "WHERE return_date_time >= ? AND return_date_time < ?"),
      rangeArguments(period, 1), [&](std::vector<SqlValue>& row) {
        // "CN-" and the id, as in addCreditNote, so both places show the same number for a note.
        notes.push_back(textValue(row[0]).value_or(QStringLiteral("CN-") + QString::number(integerValue(row[1]))));
      });
  if (auto series = documentSeries(QStringLiteral("Credit Note"), notes, 0)) data.docs.push_back(*series);
}

}  // namespace

// The order shapes the result: the GSTIN warning comes before the builder's, and sales before
// credit notes, so shared rows keep the order of the sales. finish() has to follow both readers,
// or the HSN quantities would miss documents.
GstReturnData GstReturns::computeIn(SqliteSession& session, const ReportRange& period,
                                    const std::optional<QString>& shopGstin, const std::optional<QString>& savedState) {
  GstReturnData data;
  data.period = period;
  data.shopGstin = shopGstin;
  if (!isValidGstin(shopGstin)) data.warnings.push_back(kGstinWarning);
  GstReturnBuilder builder(data, shopStateCode(shopGstin, savedState.value_or(QString())));
  readSales(session, period, builder);
  readCreditNotes(session, period, builder);
  builder.finish();
  readDocumentSeries(session, period, data);
  return data;
}

Task<GstReturnData> GstReturns::compute(DatabaseExecutor executor, ReportRange period, std::optional<QString> shopGstin,
                                        std::optional<QString> savedState) {
  // The lambda captures copies, so it does not depend on this function's parameters living on. All
  // the queries run in this one callback, on one session.
  return readInSnapshot<GstReturnData>(std::move(executor), [period, shopGstin, savedState](SqliteSession& session) {
    return computeIn(session, period, shopGstin, savedState);
  });
}

// The ordering that picks the ends of a document series, for use on single pairs; both numbers are
// parsed again on each call.
int GstReturns::compareDocumentNumbers(const QString& a, const QString& b) {
  return compareNumbers({a, lastNumberIn(a)}, {b, lastNumberIn(b)});
}

// Upper-cases first, so "kg", "Kg" and "KGS" all give "KGS" and share an HSN row. No unit, or one
// outside the table, becomes "NOS".
QString uqcFor(const std::optional<QString>& sellUnit) {
  const QString unit = sellUnit.value_or(QStringLiteral("NOS")).toUpper();
  static const QHash<QString, QString> kCodes{
      {QStringLiteral("KGS"), QStringLiteral("KGS")},  {QStringLiteral("KG"), QStringLiteral("KGS")},
      {QStringLiteral("GMS"), QStringLiteral("GMS")},  {QStringLiteral("G"), QStringLiteral("GMS")},
      {QStringLiteral("LTR"), QStringLiteral("LTR")},  {QStringLiteral("L"), QStringLiteral("LTR")},
      {QStringLiteral("MLT"), QStringLiteral("MLT")},  {QStringLiteral("ML"), QStringLiteral("MLT")},
      {QStringLiteral("MTR"), QStringLiteral("MTR")},  {QStringLiteral("M"), QStringLiteral("MTR")},
      {QStringLiteral("BOX"), QStringLiteral("BOX")},  {QStringLiteral("PAC"), QStringLiteral("PAC")},
      {QStringLiteral("PACK"), QStringLiteral("PAC")}, {QStringLiteral("DOZ"), QStringLiteral("DOZ")},
  };
  return kCodes.value(unit, QStringLiteral("NOS"));
}

// The one spelling of a rate in row keys. The builder uses it for invoice, note, grouped and HSN
// rows alike, so a change here changes which lines are added together in all of them.
QString gstReturnRateKey(double rate) { return doubleToText(rate); }

}  // namespace morvado
