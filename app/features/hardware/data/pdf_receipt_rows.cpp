/*
 * Lays out a bill as receipt rows: shop header, bill details, item table, summary, payment line
 * and footers. Widths come before drawing: ReceiptRows first measures the texts of the amount
 * columns, derives column widths and a shrink factor from them, then build adds the rows with
 * both. Titles, amounts and widths are matched by position, so shownColumns, columnTitles and
 * amountTexts must list the columns in the same order. addReceiptRows serves both the PDF and the
 * page image; the rule, font size and money helpers also serve the demo receipt.
 */
#include "features/hardware/data/pdf_receipt_rows.h"

#include "features/hardware/data/paper_geometry.h"
#include "features/hardware/data/receipt_amounts.h"
#include "features/hardware/data/receipt_columns.h"
#include "features/hardware/data/receipt_texts.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace morvado {

namespace {

constexpr double kCellGap = 4;
constexpr double kFixedColumnBase = 28;
constexpr double kLogoSpaceBelow = 4;

bool isNarrow(int paperWidthMm) { return paperWidthMm <= 58; }

// The shown columns in print order: item, quantity, price, tax, total.
enum class Column { item, qty, price, tax, total };

std::vector<Column> shownColumns(const ReceiptColumnSettings& columns) {
  std::vector<Column> shown{Column::item};
  if (columns.showQty) shown.push_back(Column::qty);
  if (columns.showPrice) shown.push_back(Column::price);
  if (columns.showTax) shown.push_back(Column::tax);
  shown.push_back(Column::total);
  return shown;
}

// Room between a right-aligned amount and the column to its left on narrow
// paper, whose cells stand without gaps.
constexpr double kNarrowAmountPadding = 3;

// The shown columns' widths. Narrow paper starts from the raw receipt's widths,
// wider paper from quantity as the raw receipt's, price and tax of a fixed
// width and the total 3 of 8 parts of the rest. Then every amount column is at
// least as wide as the widest text it holds, and the item column takes what is
// left: names give way (they wrap), amounts never do.
std::vector<double> columnWidths(int paperWidthMm, const ReceiptColumnSettings& columns,
                                 const std::vector<double>& widestTexts) {
  const std::vector<Column> shown = shownColumns(columns);
  std::vector<double> widths = receiptColumnWidthsPt(paperWidthMm, columns);
  const auto widest = [&](std::size_t i) { return i < widestTexts.size() ? widestTexts[i] : 0.0; };
  const double usable = receiptContentWidthPt(paperWidthMm);
  if (isNarrow(paperWidthMm)) {
    double amounts = 0;
    for (std::size_t i = 1; i < shown.size(); ++i) {
      widths[i] = std::max(widths[i], widest(i) + kNarrowAmountPadding);
      amounts += widths[i];
    }
    // Amounts wider than the paper leave the item column 0, not a negative width; amountFit then
    // shrinks the amounts.
    widths.front() = std::max(0.0, usable - amounts);
    return widths;
  }
  // At 80 mm a price or tax column starts at 28 pt; at 104 mm, 832 / 576 × 28 rounds to 40.
  const double fixedWidth = std::round(paperMmToPixels(paperWidthMm) / 576.0 * kFixedColumnBase);
  // Gaps stand between the columns: four columns lose 3 × 4 = 12 pt before sharing the width.
  double free = usable - kCellGap * double(shown.size() - 1);
  // Covers the columns between item and total; the total is set last, as its share depends on what
  // these leave.
  for (std::size_t i = 1; i + 1 < shown.size(); ++i) {
    widths[i] = std::max(shown[i] == Column::qty ? widths[i] : fixedWidth, widest(i));
    free -= widths[i];
  }
  // With only item and total at 80 mm, 196.3 pt are free: 73.6 go to the total and 122.7 to the
  // item, unless a wider total text takes more.
  widths.back() = std::max(free * 3 / 8, widest(shown.size() - 1));
  widths.front() = std::max(0.0, free - widths.back());
  return widths;
}

// How much the amount rows' font must shrink so the amount columns fit the
// paper at all (1 when they fit, as they do for any sane bill).
double amountFit(int paperWidthMm, const std::vector<double>& widths) {
  const double amounts = std::accumulate(widths.begin() + 1, widths.end(), 0.0);
  const double gaps = isNarrow(paperWidthMm) ? 0 : kCellGap * double(widths.size() - 1);
  const double room = receiptContentWidthPt(paperWidthMm) - gaps;
  // On 58 mm paper there is room for 132.2 pt, so amounts of 150 pt shrink to 0.88 of their size.
  return amounts > room ? room / amounts : 1.0;
}

// Cells of one row, texts in the shown columns' order.
// The item cell wraps; the amount cells are as wide as their widest text.
std::vector<PdfCell> columnCells(const std::vector<double>& widths, const QStringList& texts, double scale = 1) {
  std::vector<PdfCell> cells;
  for (std::size_t i = 0; i < widths.size(); ++i) {
    // Only amount cells are scaled: a scale below 1 means the item column is already 0 wide. A
    // missing text gives an empty cell.
    cells.push_back({.text = texts.value(qsizetype(i)), .width = widths[i] * (i == 0 ? 1 : scale),
                     .align = i == 0 ? Qt::AlignLeft : Qt::AlignRight, .wraps = i == 0});
  }
  return cells;
}

QStringList columnTitles(const ReceiptColumnSettings& columns) {
  QStringList titles{columns.itemHeader};
  if (columns.showQty) titles << columns.qtyHeader;
  if (columns.showPrice) titles << columns.priceHeader;
  if (columns.showTax) titles << columns.taxHeader;
  titles << columns.totalHeader;
  return titles;
}

// Narrow paper has no gaps because its column widths already include kNarrowAmountPadding.
double columnGap(int paperWidthMm) { return isNarrow(paperWidthMm) ? 0 : kCellGap; }

// Measures in the constructor and draws in build, which must see the same job. It keeps references
// to job, fonts and rows, so these must outlive it; addReceiptRows uses it within one statement.
class ReceiptRows {
 public:
  ReceiptRows(const PdfReceiptJob& job, const PdfFontPair& fonts, PdfRollRows& rows)
      : job_(job), fonts_(fonts), rows_(rows), mm_(job.paperWidthMm), lineTaxes_(receiptLineTaxes(job.bill, job.items)) {
    std::vector<double> widest(shownColumns(columns()).size(), 0.0);
    // Skips index 0: names wrap, so their width claims no room.
    const auto measure = [&](const QStringList& texts, const QFont& textFont) {
      for (qsizetype i = 1; i < texts.size(); ++i) {
        widest[std::size_t(i)] = std::max(widest[std::size_t(i)], rows_.textWidth(texts[i], textFont));
      }
    };
    // Texts are measured in the unshrunk fonts they are laid out for, 9 bold for titles and 10 for
    // item lines; the item's name is passed empty because measure ignores it.
    measure(columnTitles(columns()), font(9, true));
    for (std::size_t line = 0; line < job_.items.size(); ++line) measure(amountTexts(line, QString()), font(10));
    // Narrow paper sets the summary's amounts under the line totals.
    if (isNarrow(mm_)) {
      double& total = widest.back();
      for (const ReceiptSummaryRow& row : summaryRows()) {
        total = std::max(total, rows_.textWidth(row.prefix + money(row.amount), font(10)));
      }
      total = std::max(total, rows_.textWidth(money(job_.bill.totalAmount, true), font(13, true)));
      if (job_.format.showItemCount) {
        total = std::max(total, rows_.textWidth(formatReceiptQty(billTotalUnits(job_.items)), font(10)));
      }
    }
    widths_ = columnWidths(mm_, columns(), widest);
    // Must follow the measuring, since amountFont multiplies by scale_ while the widths above are
    // for full-size text.
    scale_ = amountFit(mm_, widths_);
  }

  void build(const QImage& logo) {
    header(logo);
    billLines();
    addReceiptRule(rows_);
    rows_.cells(columnCells(widths_, columnTitles(columns()), scale_), amountFont(9, true), columnGap(mm_));
    addReceiptRule(rows_);
    items();
    addReceiptRule(rows_);
    summary();
    closing();
  }

 private:
  const ReceiptColumnSettings& columns() const { return job_.format.columns; }
  QFont font(double base, bool bold = false) const { return fonts_.font(receiptFontSize(mm_, base), bold); }
  // A row takes one font, so an item name in the same row as its amounts shrinks with them.
  QFont amountFont(double base, bool bold = false) const {
    return fonts_.font(receiptFontSize(mm_, base) * scale_, bold);
  }
  std::vector<ReceiptSummaryRow> summaryRows() const {
    return receiptSummaryRows(job_.bill, job_.items, columns(), job_.profile.taxId);
  }
  void info(const QString& text) { rows_.paragraph(text, font(9), Qt::AlignLeft); }

  QString money(double amount, bool isGrandTotal = false, bool showDecimals = true) const {
    return receiptMoney(job_.currencySymbol, job_.currencySymbolTotalOnly, amount, isGrandTotal, showDecimals);
  }

  void header(const QImage& logo) {
    if (!logo.isNull()) {
      rows_.image(logo, receiptFontSize(mm_, 44));
      rows_.space(kLogoSpaceBelow);
    }
    const ShopProfile& profile = job_.profile;
    const QString name = profile.shopName.isEmpty() ? QStringLiteral("Cartello Store") : profile.shopName;
    rows_.paragraph(name, font(14, true), Qt::AlignHCenter);
    if (!profile.address.isEmpty()) rows_.paragraph(profile.address, font(9), Qt::AlignHCenter);
    QStringList contact;
    if (!profile.phone.isEmpty()) contact << QStringLiteral("Tel: ") + profile.phone;
    if (!profile.taxId.isEmpty()) contact << receiptTaxIdLabel(profile.taxId, job_.bill);
    if (!contact.isEmpty()) rows_.paragraph(contact.join(QStringLiteral(" | ")), font(9), Qt::AlignHCenter);
    addReceiptRule(rows_);
  }

  void billLines() {
    const Bill& bill = job_.bill;
    // Without a single-line form for this bill and paper, date and number take a line each.
    if (const std::optional<QString> single = receiptBillDateSingleLine(bill, mm_)) {
      info(*single);
    } else {
      info(formatReceiptDateTime(bill.billDateTime));
      info(receiptBillNumberLabel(bill));
    }
    for (const QString& line : receiptContextLines(bill)) info(line);
    const QString customer = bill.customerName.value_or(QString()).trimmed();
    if (!customer.isEmpty()) info(QStringLiteral("Name: ") + customer);
    if (bill.customerPhone && !bill.customerPhone->isEmpty()) info(QStringLiteral("Phone: ") + *bill.customerPhone);
  }

  void items() {
    if (!job_.format.categoryWise) {
      for (std::size_t line = 0; line < job_.items.size(); ++line) itemRow(line);
      return;
    }
    // Groups hold indexes into job_.items, so lineTaxes_ still matches each line after the
    // regrouping.
    for (const ReceiptCategoryGroup& group : groupBillItemsByCategory(job_.items, job_.categoryNameByItemId)) {
      rows_.paragraph(QLatin1Char('[') + group.category + QLatin1Char(']'), font(10, true), Qt::AlignHCenter);
      for (const std::size_t line : group.lines) itemRow(line);
      addReceiptRule(rows_);
    }
  }

  // Used for measuring as well as printing, so the column widths fit the very texts that appear.
  // The tax comes from lineTaxes_, computed once for the whole bill.
  QStringList amountTexts(std::size_t line, const QString& name) const {
    const BillItem& item = job_.items[line];
    const bool decimals = columns().showItemDecimals;
    QStringList texts{name};
    if (columns().showQty) texts << formatReceiptQty(item.quantity);
    if (columns().showPrice) texts << money(item.itemPrice, false, decimals);
    if (columns().showTax) texts << money(lineTaxes_[line], false, decimals);
    texts << money(item.total, false, decimals);
    return texts;
  }

  void itemRow(std::size_t line) {
    const BillItem& item = job_.items[line];
    const QString& name = item.itemName;
    // Narrow paper with amounts: the whole name on lines of its own above them.
    const bool nameAbove = isNarrow(mm_) && (columns().showPrice || columns().showTax);
    if (nameAbove) rows_.paragraph(name, font(10), Qt::AlignLeft);
    // With the name above, the item cell stays empty but keeps its width, so the amounts remain in
    // their columns.
    rows_.cells(columnCells(widths_, amountTexts(line, nameAbove ? QString() : name), scale_), amountFont(10),
                columnGap(mm_));
    // The HSN line appears only when the price column is shown and the code is not blank.
    if (columns().showPrice && item.hsnCode && !item.hsnCode->trimmed().isEmpty()) {
      rows_.paragraph(receiptHsnLine(item.hsnCode->trimmed()), font(8), Qt::AlignLeft);
    }
  }

  // Narrow paper: the amount under the line totals; wider: at the right edge.
  void summaryLine(const QString& label, const QString& value, const QFont& lineFont) {
    if (!isNarrow(mm_)) {
      rows_.leftRight(label, value, lineFont);
      return;
    }
    // The label spans all columns but the last, which puts the value under the line totals.
    const double labelWidth = std::accumulate(widths_.begin(), widths_.end() - 1, 0.0);
    rows_.cells({{.text = label, .width = labelWidth}, {.text = value, .width = widths_.back(), .align = Qt::AlignRight}},
                lineFont, 0);
  }

  void summary() {
    const Bill& bill = job_.bill;
    const std::vector<ReceiptSummaryRow> summary = summaryRows();
    for (const ReceiptSummaryRow& row : summary) summaryLine(row.label, row.prefix + money(row.amount), font(10));
    // Without summary rows this rule would directly follow the one build draws after the items.
    if (!summary.empty()) addReceiptRule(rows_);
    if (job_.format.showItemCount) {
      summaryLine(job_.format.itemCountLabel + QLatin1Char(':'), formatReceiptQty(billTotalUnits(job_.items)), font(10));
    }
    // A header of "Total" gives "TOTAL:"; the true keeps the currency symbol whatever
    // currencySymbolTotalOnly says.
    summaryLine(columns().totalHeader.toUpper() + QLatin1Char(':'), money(bill.totalAmount, true), font(13, true));
    addReceiptRule(rows_);
  }

  void closing() {
    info(receiptPaymentLine(job_.bill.paymentMode));
    for (const QString& footer : job_.footerLines) {
      // Footers that hold only spaces are dropped, the others print untrimmed.
      if (!footer.trimmed().isEmpty()) rows_.paragraph(footer, font(10), Qt::AlignHCenter);
    }
  }

  const PdfReceiptJob& job_;
  const PdfFontPair& fonts_;
  PdfRollRows& rows_;
  const int mm_;
  const std::vector<double> lineTaxes_;
  std::vector<double> widths_;
  double scale_ = 1;
};

}  // namespace

double receiptFontSize(int paperWidthMm, double base) {
  // A base of 10 becomes 6.7 at 58 mm, 10.8 at 80 mm and 18.5 at 104 mm: the dot ratio times the
  // step.
  const double step = paperWidthMm <= 58 ? 1.0 : paperWidthMm <= 80 ? 1.08 : 1.28;
  return base * paperMmToFontScale(paperWidthMm) * step;
}

QString receiptMoney(const QString& symbol, bool totalOnly, double amount, bool isGrandTotal, bool showDecimals) {
  const QString text = formatReceiptAmount(amount, showDecimals);
  // With totalOnly set, an amount prints bare on an item line and with the symbol as the grand
  // total.
  return totalOnly && !isGrandTotal ? text : symbol + text;
}

void addReceiptRule(PdfRollRows& rows) { rows.rule(0.6, 2, 2); }

void addReceiptColumnHeader(PdfRollRows& rows, const PdfFontPair& fonts, int paperWidthMm,
                            const ReceiptColumnSettings& columns) {
  const QFont font = fonts.font(receiptFontSize(paperWidthMm, 9), true);
  const QStringList titles = columnTitles(columns);
  // Only the titles are measured, so these widths take no account of the amounts printed below; no
  // shrinking is applied.
  std::vector<double> widest;
  for (const QString& title : titles) widest.push_back(rows.textWidth(title, font));
  rows.cells(columnCells(columnWidths(paperWidthMm, columns, widest), titles), font, columnGap(paperWidthMm));
}

void addReceiptRows(PdfRollRows& rows, const PdfReceiptJob& job, const PdfFontPair& fonts, const QImage& logo) {
  ReceiptRows(job, fonts, rows).build(logo);
}

QByteArray renderReceiptPdf(const PdfReceiptJob& job, const PdfFontPair& fonts, const QImage& logo) {
  return buildRollPdf(job.paperWidthMm, [&](PdfRollRows& rows) { addReceiptRows(rows, job, fonts, logo); });
}

}  // namespace morvado
