// GstReturns::buildGstr1Xlsx: the sheets of the government's GSTR-1 offline tool (title in row 1, summary labels
// and values in rows 2 and 3, headers in row 4, a row per record from row 5), then the GSTR-3B figures.
#include "features/gst/data/gst_returns.h"

#include "core/utils/xlsx_workbook.h"
#include "domain/gst_state_codes.h"

#include <QLocale>

#include <algorithm>
#include <map>
#include <set>
#include <variant>

namespace morvado {

namespace {

// Widths are fitted for column indexes 0 to 12, enough for the widest sheets, b2b and cdnr, with
// 13 headers each.
constexpr int kFittedColumns = 13;
const QString kHeaderFill = QStringLiteral("FCE4D6");

// A cell's value: nothing (the cell stays as it is), a text (empty: blank), an amount, a count, or another number
// (written to two decimals, as money rounds).
using Gstr1Value = std::variant<std::monostate, QString, Money, std::int64_t, double>;

// The C locale keeps month names English whatever the user's language, so 3 March 2025 is written
// 03-Mar-2025. The cell gets a text, not a date number, and the time of day is dropped.
QString gstr1Date(const QDateTime& time) { return QLocale::c().toString(time.date(), QStringLiteral("dd-MMM-yyyy")); }

QString placeLabel(const QString& stateCode) { return placeOfSupplyLabel(stateCode); }

// Writes the sheets of one workbook, each laid out alike.
class Gstr1Writer {
 public:
  Gstr1Writer()
      : bold_(book_.addStyle({.bold = true})), header_(book_.addStyle({.bold = true, .fillRgb = kHeaderFill})) {}

  // Rows and columns count from 0 here: the title goes to row 0 and the headers to row 3, with
  // rows 1 and 2 left for summary() and records starting at 4. The sheet belongs to book_;
  // buildGstr1Xlsx holds the addresses of all its sheets until save(), so adding a sheet must not
  // move the earlier ones.
  XlsxSheet& sheet(const QString& name, const QString& title, const QStringList& headers) {
    XlsxSheet& sheet = book_.addSheet(name);
    sheet.setText(0, 0, title, bold_);
    for (int column = 0; column < headers.size(); ++column) sheet.setText(3, column, headers[column], header_);
    return sheet;
  }

  // Labels and values meet the headers by position alone. A column without a total needs a filler
  // in both lists, an empty label and kBlank, or the totals after it slide under the wrong header.
  void summary(XlsxSheet& sheet, const QStringList& labels, const std::vector<Gstr1Value>& values) {
    for (int column = 0; column < labels.size(); ++column) sheet.setText(1, column, labels[column], bold_);
    put(sheet, 2, values);
  }

  // The place in the list is the column, and a list shorter than the headers leaves the remaining
  // cells alone, as the 3.2 rows of the GSTR-3B sheet do. A std::monostate matches no branch, so
  // nothing is written for it.
  static void put(XlsxSheet& sheet, int row, const std::vector<Gstr1Value>& values) {
    for (int column = 0; column < static_cast<int>(values.size()); ++column) {
      const Gstr1Value& value = values[column];
      if (const auto* text = std::get_if<QString>(&value)) {
        sheet.setText(row, column, *text);
      } else if (const auto* amount = std::get_if<Money>(&value)) {
        sheet.setNumber(row, column, amount->rupees());
      } else if (const auto* count = std::get_if<std::int64_t>(&value)) {
        sheet.setNumber(row, column, static_cast<double>(*count));
      } else if (const auto* number = std::get_if<double>(&value)) {
        sheet.setNumber(row, column, Money::fromRupees(*number).rupees());
      }
    }
  }

  QByteArray save(std::vector<XlsxSheet*> sheets) {
    for (XlsxSheet* sheet : sheets) sheet->fitColumns(0, kFittedColumns - 1);
    return book_.save();
  }

 private:
  // Must stay declared before bold_ and header_: members are initialised in the order of
  // declaration, and both styles are made by calling addStyle on this workbook.
  XlsxWorkbook book_;
  int bold_;
  int header_;
};

// Holds an empty QString rather than std::monostate, so put() writes a blank text into the cell
// instead of skipping it.
const Gstr1Value kBlank = QString();
// Fills the cess cells, as no cess is worked out here, and the tax cells of the nil rated row in
// the GSTR-3B sheet.
const Gstr1Value kZero = Money();

// Counts the different keys, with a missing one counted as a value of its own: rows keyed A, A, B
// and two without a key give 3.
template <class Row, class Key>
std::int64_t distinctCount(const std::vector<Row>& rows, Key key) {
  std::set<std::optional<QString>> seen;
  for (const Row& row : rows) seen.insert(key(row));
  return static_cast<std::int64_t>(seen.size());
}

// Each document once, at its whole value, however many rates it has rows for.
template <class Row, class Document, class Value>
Money uniqueDocumentValue(const std::vector<Row>& rows, Document document, Value value) {
  // Later rows of a document overwrite earlier ones, so all of them must carry the same whole
  // value. An invoice of 1,180 with one row at 5% and one at 18% is stored twice under one id and
  // adds 1,180 to the sum, not 2,360.
  std::map<std::int64_t, Money> byDocument;
  for (const Row& row : rows) byDocument[document(row)] = value(row);
  Money sum;
  for (const auto& [key, amount] : byDocument) sum += amount;
  return sum;
}

template <class Row, class Document>
std::int64_t documentCount(const std::vector<Row>& rows, Document document) {
  std::set<std::int64_t> documents;
  for (const Row& row : rows) documents.insert(document(row));
  return static_cast<std::int64_t>(documents.size());
}

// The rows' taxable values added up unrounded, then rounded once.
template <class Row>
Money taxableSum(const std::vector<Row>& rows) {
  // Three rows of 0.004 show as 0.00 each but total 0.012, written as 0.01, so a total can differ
  // from the sum of the cells below it.
  GstTaxAmounts sum;
  for (const Row& row : rows) sum += row.amounts;
  return sum.taxable();
}

// Writes a row per invoice and rate, in the order given. The invoice value is repeated on each row
// of an invoice, while the taxable value is that rate's share, so the summary needs
// uniqueDocumentValue for the one and taxableSum for the other.
XlsxSheet& writeB2b(Gstr1Writer& writer, const std::vector<GstInvoiceRateRow>& rows) {
  XlsxSheet& sheet = writer.sheet(
      QStringLiteral("b2b,sez,de"), QStringLiteral("Summary For B2B, SEZ, DE (4A, 4B, 6B, 6C)"),
      {QStringLiteral("GSTIN/UIN of Recipient"), QStringLiteral("Receiver Name"), QStringLiteral("Invoice Number"),
       QStringLiteral("Invoice date"), QStringLiteral("Invoice Value"), QStringLiteral("Place Of Supply"),
       QStringLiteral("Reverse Charge"), QStringLiteral("Applicable % of Tax Rate"), QStringLiteral("Invoice Type"),
       QStringLiteral("E-Commerce GSTIN"), QStringLiteral("Rate"), QStringLiteral("Taxable Value"),
       QStringLiteral("Cess Amount")});
  const auto invoice = [](const GstInvoiceRateRow& row) { return row.billId; };
  writer.summary(sheet,
                 {QStringLiteral("No. of Recipients"), QString(), QStringLiteral("No. of Invoices"), QString(),
                  QStringLiteral("Total Invoice Value"), QString(), QString(), QString(), QString(), QString(),
                  QString(), QStringLiteral("Total Taxable Value"), QStringLiteral("Total Cess")},
                 {distinctCount(rows, [](const GstInvoiceRateRow& row) { return row.gstin; }), kBlank,
                  documentCount(rows, invoice), kBlank,
                  uniqueDocumentValue(rows, invoice, [](const GstInvoiceRateRow& row) { return row.invoiceValue; }),
                  kBlank, kBlank, kBlank, kBlank, kBlank, kBlank, taxableSum(rows), kZero});
  int line = 4;
  for (const GstInvoiceRateRow& row : rows) {
    Gstr1Writer::put(sheet, line++,
                     {row.gstin.value_or(QString()), row.customerName.value_or(QString()), row.invoiceNo,
                      gstr1Date(row.date), row.invoiceValue, placeLabel(row.placeOfSupply), QStringLiteral("N"), kBlank,
                      QStringLiteral("Regular B2B"), kBlank, row.rate, row.amounts.taxable(), kZero});
  }
  return sheet;
}

// Takes the same row type as writeB2b but has no columns for the buyer, so a GSTIN or name in a
// row is not written.
XlsxSheet& writeB2cl(Gstr1Writer& writer, const std::vector<GstInvoiceRateRow>& rows) {
  XlsxSheet& sheet = writer.sheet(
      QStringLiteral("b2cl"), QStringLiteral("Summary For B2CL(5)"),
      {QStringLiteral("Invoice Number"), QStringLiteral("Invoice date"), QStringLiteral("Invoice Value"),
       QStringLiteral("Place Of Supply"), QStringLiteral("Applicable % of Tax Rate"), QStringLiteral("Rate"),
       QStringLiteral("Taxable Value"), QStringLiteral("Cess Amount"), QStringLiteral("E-Commerce GSTIN")});
  const auto invoice = [](const GstInvoiceRateRow& row) { return row.billId; };
  writer.summary(sheet,
                 {QStringLiteral("No. of Invoices"), QString(), QStringLiteral("Total Invoice Value"), QString(),
                  QString(), QString(), QStringLiteral("Total Taxable Value"), QStringLiteral("Total Cess"), QString()},
                 {documentCount(rows, invoice), kBlank,
                  uniqueDocumentValue(rows, invoice, [](const GstInvoiceRateRow& row) { return row.invoiceValue; }),
                  kBlank, kBlank, kBlank, taxableSum(rows), kZero, kBlank});
  int line = 4;
  for (const GstInvoiceRateRow& row : rows) {
    Gstr1Writer::put(sheet, line++,
                     {row.invoiceNo, gstr1Date(row.date), row.invoiceValue, placeLabel(row.placeOfSupply), kBlank,
                      row.rate, row.amounts.taxable(), kZero, kBlank});
  }
  return sheet;
}

XlsxSheet& writeB2cs(Gstr1Writer& writer, const std::vector<GstB2csGroup>& groups) {
  XlsxSheet& sheet =
      writer.sheet(QStringLiteral("b2cs"), QStringLiteral("Summary For B2CS(7)"),
                   {QStringLiteral("Type"), QStringLiteral("Place Of Supply"),
                    QStringLiteral("Applicable % of Tax Rate"), QStringLiteral("Rate"), QStringLiteral("Taxable Value"),
                    QStringLiteral("Cess Amount"), QStringLiteral("E-Commerce GSTIN")});
  // The total is taken over all groups, also those the loop below leaves out because their taxable
  // value rounds to zero.
  writer.summary(sheet,
                 {QString(), QString(), QString(), QString(), QStringLiteral("Total Taxable Value"),
                  QStringLiteral("Total Cess"), QString()},
                 {kBlank, kBlank, kBlank, kBlank, taxableSum(groups), kZero, kBlank});
  // By the text of "place|rate", as the offline tool lists them; a group returns brought to nothing takes no row.
  std::map<QString, const GstB2csGroup*> byKey;
  // Text order puts 27|18.0 before 27|5.0, since '1' sorts before '5'. Two groups with the same
  // place and rate would share a key and only the later would be written, so the input needs one
  // group per pair. The map points into groups and must not outlive it.
  for (const GstB2csGroup& group : groups) byKey[group.placeOfSupply + u'|' + gstReturnRateKey(group.rate)] = &group;
  int line = 4;
  for (const auto& [key, group] : byKey) {
    // Tests the rounded value, so 0.004 is skipped, while a group that returns brought below zero
    // is still written. The line number advances only for written rows, which leaves no gaps.
    if (group->amounts.taxable().isZero()) continue;
    Gstr1Writer::put(sheet, line++,
                     {QStringLiteral("OE"), placeLabel(group->placeOfSupply), kBlank, group->rate,
                      group->amounts.taxable(), kZero, kBlank});
  }
  return sheet;
}

// Writes a row per note and rate, with the note value repeated on each and the id of the return
// telling the notes apart. Every row is of type C, a credit note, and its amounts keep the sign
// they come with.
XlsxSheet& writeCdnr(Gstr1Writer& writer, const std::vector<GstNoteRow>& rows) {
  XlsxSheet& sheet = writer.sheet(
      QStringLiteral("cdnr"), QStringLiteral("Summary For CDNR(9B)"),
      {QStringLiteral("GSTIN/UIN of Recipient"), QStringLiteral("Receiver Name"), QStringLiteral("Note Number"),
       QStringLiteral("Note Date"), QStringLiteral("Note Type"), QStringLiteral("Place Of Supply"),
       QStringLiteral("Reverse Charge"), QStringLiteral("Note Supply Type"), QStringLiteral("Note Value"),
       QStringLiteral("Applicable % of Tax Rate"), QStringLiteral("Rate"), QStringLiteral("Taxable Value"),
       QStringLiteral("Cess Amount")});
  const auto note = [](const GstNoteRow& row) { return row.returnId; };
  writer.summary(sheet,
                 {QStringLiteral("No. of Recipients"), QString(), QStringLiteral("No. of Notes"), QString(), QString(),
                  QString(), QString(), QString(), QStringLiteral("Total Note Value"), QString(), QString(),
                  QStringLiteral("Total Taxable Value"), QStringLiteral("Total Cess")},
                 {distinctCount(rows, [](const GstNoteRow& row) { return row.gstin; }), kBlank,
                  documentCount(rows, note), kBlank, kBlank, kBlank, kBlank, kBlank,
                  uniqueDocumentValue(rows, note, [](const GstNoteRow& row) { return row.noteValue; }), kBlank, kBlank,
                  taxableSum(rows), kZero});
  int line = 4;
  for (const GstNoteRow& row : rows) {
    Gstr1Writer::put(sheet, line++,
                     {row.gstin.value_or(QString()), row.customerName.value_or(QString()), row.noteNo,
                      gstr1Date(row.date), QStringLiteral("C"), placeLabel(row.placeOfSupply), QStringLiteral("N"),
                      QStringLiteral("Regular B2B"), row.noteValue, kBlank, row.rate, row.amounts.taxable(), kZero});
  }
  return sheet;
}

// Labels every row B2CL, so the list passed in must hold only notes that belong under that type.
// The sheet has no buyer columns, so a name in a row is not written.
XlsxSheet& writeCdnur(Gstr1Writer& writer, const std::vector<GstNoteRow>& rows) {
  XlsxSheet& sheet =
      writer.sheet(QStringLiteral("cdnur"), QStringLiteral("Summary For CDNUR(9B)"),
                   {QStringLiteral("UR Type"), QStringLiteral("Note Number"), QStringLiteral("Note Date"),
                    QStringLiteral("Note Type"), QStringLiteral("Place Of Supply"), QStringLiteral("Note Value"),
                    QStringLiteral("Applicable % of Tax Rate"), QStringLiteral("Rate"), QStringLiteral("Taxable Value"),
                    QStringLiteral("Cess Amount")});
  const auto note = [](const GstNoteRow& row) { return row.returnId; };
  writer.summary(
      sheet,
      {QString(), QStringLiteral("No. of Notes"), QString(), QString(), QString(), QStringLiteral("Total Note Value"),
       QString(), QString(), QStringLiteral("Total Taxable Value"), QStringLiteral("Total Cess")},
      {kBlank, documentCount(rows, note), kBlank, kBlank, kBlank,
       uniqueDocumentValue(rows, note, [](const GstNoteRow& row) { return row.noteValue; }), kBlank, kBlank,
       taxableSum(rows), kZero});
  int line = 4;
  for (const GstNoteRow& row : rows) {
    Gstr1Writer::put(sheet, line++,
                     {QStringLiteral("B2CL"), row.noteNo, gstr1Date(row.date), QStringLiteral("C"),
                      placeLabel(row.placeOfSupply), row.noteValue, kBlank, row.rate, row.amounts.taxable(), kZero});
  }
  return sheet;
}

// Serves both HSN sheets, which differ only in name, title and rows. Rows are filtered first and
// the sums taken from what is left, so the summary covers exactly the rows listed below it. The
// pointers refer into the input, which keeps its order.
XlsxSheet& writeHsn(Gstr1Writer& writer, const QString& name, const QString& title, const std::vector<GstHsnRow>& all) {
  std::vector<const GstHsnRow*> rows;
  for (const GstHsnRow& row : all) {
    if (!row.value.rounded().isZero()) rows.push_back(&row);  // rows that returns brought to nothing are left out
  }
  // Codes compare as texts, so 1006 comes before 84. A code can have several rows, for instance at
  // two rates; the stable sort keeps those in the order they came in.
  std::stable_sort(rows.begin(), rows.end(), [](const GstHsnRow* a, const GstHsnRow* b) { return a->hsn < b->hsn; });
  XlsxSheet& sheet = writer.sheet(
      name, title,
      {QStringLiteral("HSN"), QStringLiteral("Description"), QStringLiteral("UQC"), QStringLiteral("Total Quantity"),
       QStringLiteral("Total Value"), QStringLiteral("Rate"), QStringLiteral("Taxable Value"),
       QStringLiteral("Integrated Tax Amount"), QStringLiteral("Central Tax Amount"),
       QStringLiteral("State/UT Tax Amount"), QStringLiteral("Cess Amount")});
  // A set, because a code sold at 5% and at 18% has two rows but counts once under No. of HSN.
  std::set<QString> codes;
  UnroundedAmount value;
  GstTaxAmounts sums;
  for (const GstHsnRow* row : rows) {
    codes.insert(row->hsn);
    value += row->value;
    sums += row->amounts;
  }
  writer.summary(
      sheet,
      {QStringLiteral("No. of HSN"), QString(), QString(), QString(), QStringLiteral("Total Value"), QString(),
       QStringLiteral("Total Taxable Value"), QStringLiteral("Total Integrated Tax"),
       QStringLiteral("Total Central Tax"), QStringLiteral("Total State/UT Tax"), QStringLiteral("Total Cess")},
      {static_cast<std::int64_t>(codes.size()), kBlank, kBlank, kBlank, value.rounded(), kBlank, sums.taxable(),
       sums.igst(), sums.cgst(), sums.sgst(), kZero});
  int line = 4;
  for (const GstHsnRow* row : rows) {
    Gstr1Writer::put(sheet, line++,
                     {row->hsn, row->description, row->uqc, row->quantity, row->value.rounded(), row->rate,
                      row->amounts.taxable(), row->amounts.igst(), row->amounts.cgst(), row->amounts.sgst(), kZero});
  }
  return sheet;
}

// Series are listed in the order given. Cancelled documents are summed apart and not taken off the
// total: a series of 10 with 1 cancelled and one of 5 with none give 15 and 1.
XlsxSheet& writeDocs(Gstr1Writer& writer, const std::vector<GstDocSeries>& docs) {
  XlsxSheet& sheet =
      writer.sheet(QStringLiteral("docs"), QStringLiteral("Summary of documents issued during the tax period (13)"),
                   {QStringLiteral("Nature of Document"), QStringLiteral("Sr. No. From"), QStringLiteral("Sr. No. To"),
                    QStringLiteral("Total Number"), QStringLiteral("Cancelled")});
  std::int64_t total = 0;
  std::int64_t cancelled = 0;
  for (const GstDocSeries& series : docs) {
    total += series.total;
    cancelled += series.cancelled;
  }
  writer.summary(sheet,
                 {QString(), QString(), QString(), QStringLiteral("Total Number"), QStringLiteral("Total Cancelled")},
                 {kBlank, kBlank, kBlank, total, cancelled});
  int line = 4;
  for (const GstDocSeries& series : docs) {
    Gstr1Writer::put(sheet, line++, {series.nature, series.from, series.to, series.total, series.cancelled});
  }
  return sheet;
}

// This sheet has no summary, so rows 1 and 2, counted from 0, stay empty. Its rows have fixed
// indexes: 4 and 5 for table 3.1, 6 left blank, 7 for the heading of 3.2 and 8 onwards for its
// states. Another line in 3.1 means moving the later ones.
XlsxSheet& writeGstr3b(Gstr1Writer& writer, const GstReturnData& data) {
  const QString form = QStringLiteral("dd-MMM-yyyy");
  XlsxSheet& sheet = writer.sheet(
      QStringLiteral("GSTR-3B summary"),
      QStringLiteral("GSTR-3B figures for %1 to %2")
          .arg(QLocale::c().toString(data.period.firstDay(), form), QLocale::c().toString(data.period.lastDay(), form)),
      {QStringLiteral("Table"), QStringLiteral("Nature of supplies"), QStringLiteral("Total Taxable Value"),
       QStringLiteral("Integrated Tax"), QStringLiteral("Central Tax"), QStringLiteral("State/UT Tax"),
       QStringLiteral("Cess")});
  Gstr1Writer::put(sheet, 4,
                   {QStringLiteral("3.1(a)"), QStringLiteral("Outward taxable supplies (other than zero/nil/exempt)"),
                    data.totals.taxable(), data.totals.igst(), data.totals.cgst(), data.totals.sgst(), kZero});
  Gstr1Writer::put(sheet, 5,
                   {QStringLiteral("3.1(c)"), QStringLiteral("Other outward supplies (nil rated, exempted)"),
                    data.nilRated.rounded(), kZero, kZero, kZero, kZero});
  Gstr1Writer::put(
      sheet, 7,
      {QStringLiteral("3.2"), QStringLiteral("Inter-state supplies to unregistered persons (by place of supply)")});
  std::vector<const GstStateAmounts*> states;
  // Pointers are sorted because data is const. State codes compare as texts, which matches their
  // number order as long as they have two digits, 07 before 27.
  for (const GstStateAmounts& state : data.interStateUnregistered) states.push_back(&state);
  std::stable_sort(states.begin(), states.end(),
                   [](const GstStateAmounts* a, const GstStateAmounts* b) { return a->stateCode < b->stateCode; });
  int line = 8;
  for (const GstStateAmounts* state : states) {
    // Stops after the Integrated Tax column: a supply between states bears IGST and no CGST or
    // SGST.
    Gstr1Writer::put(sheet, line++,
                     {kBlank, placeLabel(state->stateCode), state->amounts.taxable(), state->amounts.igst()});
  }
  return sheet;
}

}  // namespace

// Makes all nine sheets even when their tables are empty. Elements of a braced list are evaluated
// from left to right, so the lines below fix the order of the sheets. Only data and the local
// writer are used, which lets the filing screen run this in the background on its own copy.
QByteArray GstReturns::buildGstr1Xlsx(const GstReturnData& data) {
  Gstr1Writer writer;
  std::vector<XlsxSheet*> sheets{
      &writeB2b(writer, data.b2b),
      &writeB2cl(writer, data.b2cl),
      &writeB2cs(writer, data.b2cs),
      &writeCdnr(writer, data.cdnr),
      &writeCdnur(writer, data.cdnur),
      &writeHsn(writer, QStringLiteral("hsn(b2b)"), QStringLiteral("Summary For HSN(12) - B2B"), data.hsnB2b),
      &writeHsn(writer, QStringLiteral("hsn(b2c)"), QStringLiteral("Summary For HSN(12) - B2C"), data.hsnB2c),
      &writeDocs(writer, data.docs),
      &writeGstr3b(writer, data),
  };
  return writer.save(sheets);
}

}  // namespace morvado
