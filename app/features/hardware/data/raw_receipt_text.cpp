/*
 * Builds a bill's receipt in a single pass over one layout object. The constructor first works out
 * the line taxes and the column widths, since the widths depend on the amounts as they will print.
 * build() then appends the sections in paper order to a shared EscPosText, where alignment, bold
 * and size carry over from one section to the next. Item rows, titles and total lines use the same
 * widths, which keeps the amounts in one column.
 */
#include "features/hardware/data/raw_receipt_text.h"

#include "features/hardware/data/esc_pos_code_page.h"
#include "features/hardware/data/esc_pos_commands.h"
#include "features/hardware/data/esc_pos_text.h"
#include "features/hardware/data/logo_encoder.h"
#include "features/hardware/data/paper_geometry.h"
#include "features/hardware/data/receipt_amounts.h"
#include "features/hardware/data/receipt_columns.h"
#include "features/hardware/data/receipt_texts.h"
#include "features/hardware/data/text_fitting.h"

#include <algorithm>
#include <numeric>

namespace morvado {

namespace {

// The pieces every part of one receipt reads.
class RawReceiptLayout {
 public:
  explicit RawReceiptLayout(const RawReceiptJob& job)
      : job_(job),
        charsPerLine_(receiptCharsPerLine(job.paperWidthMm)),
        symbol_(currencySymbolForRawPrint(job.currencySymbol)),
        lineTaxes_(receiptLineTaxes(job.bill, job.items)),
        widths_(fittedWidths()),
        out_(paperMmToPixels(job.paperWidthMm), charsPerLine_) {}

  QByteArray build(const std::optional<QByteArray>& logo) {
    out_.init();
    if (logo && !logo->isEmpty()) {
      // The logo is printed centred, then line spacing goes back to the default so that the text
      // does not depend on what the logo bytes leave set.
      out_.align(EscPosAlignment::centre).command(*logo);
      out_.command(escPosDefaultLineSpacing()).command(escPosFeedLines(1));
    }
    header();
    billLines();
    itemTable();
    totals();
    closing();
    return out_.bytes();
  }

 private:
  const ReceiptColumnSettings& columns() const { return job_.format.columns; }

  void header() {
    const ShopProfile& profile = job_.profile;
    out_.align(EscPosAlignment::centre).bold(true);
    const QString name = profile.shopName.isEmpty() ? QStringLiteral("Cartello Store") : profile.shopName;
    // A name the printer's table cannot hold is drawn, and wraps as it is drawn.
    if (encodeWpc1252(name)) {
      for (const QString& line : wordWrap(name, charsPerLine_)) out_.line(line);
    } else {
      out_.line(name);
    }
    out_.bold(false);
    if (!profile.address.isEmpty()) out_.line(profile.address);
    QStringList contact;
    if (!profile.phone.isEmpty()) contact << QStringLiteral("Tel: ") + profile.phone;
    if (!profile.taxId.isEmpty()) contact << receiptTaxIdLabel(profile.taxId, job_.bill);
    if (!contact.isEmpty()) out_.line(contact.join(QStringLiteral(" | ")));
    // Left alignment set here holds for the bill lines, the table and the totals, until closing()
    // centres the footer.
    out_.command(escPosFeedLines(1)).align(EscPosAlignment::left).rule('=', charsPerLine_);
  }

  void billLines() {
    const Bill& bill = job_.bill;
    // Without a single-line form for this bill and paper, the date and the bill number get a line
    // each.
    if (const std::optional<QString> single = receiptBillDateSingleLine(bill, job_.paperWidthMm)) {
      out_.line(*single);
    } else {
      out_.line(formatReceiptDateTime(bill.billDateTime)).line(receiptBillNumberLabel(bill));
    }
    for (const QString& line : receiptContextLines(bill)) out_.line(line);
    const QString customer = bill.customerName.value_or(QString()).trimmed();
    if (!customer.isEmpty()) out_.line(QStringLiteral("Name: ") + customer);
    if (bill.customerPhone && !bill.customerPhone->isEmpty()) out_.line(QStringLiteral("Phone: ") + *bill.customerPhone);
  }

  void itemTable() {
    out_.rule('-', charsPerLine_).bold(true);
    // The titles follow the same order and the same show flags as amountCells(); a column added to
    // one must be added to the other and to the width shares, or the cells shift.
    QStringList titles{columns().itemHeader};
    if (columns().showQty) titles << columns().qtyHeader;
    if (columns().showPrice) titles << columns().priceHeader;
    if (columns().showTax) titles << columns().taxHeader;
    titles << columns().totalHeader;
    out_.row(titles, widths_).bold(false).rule('-', charsPerLine_);
    if (job_.format.categoryWise) {
      for (const ReceiptCategoryGroup& group : groupBillItemsByCategory(job_.items, job_.categoryNameByItemId)) {
        out_.bold(true).line(QLatin1Char('[') + group.category + QLatin1Char(']')).bold(false);
        // A group holds positions in job_.items, not copies, so the item and its tax are found by
        // the same index.
        for (const std::size_t line : group.lines) itemLines(line);
        out_.rule('-', charsPerLine_);
      }
    } else {
      for (std::size_t line = 0; line < job_.items.size(); ++line) itemLines(line);
    }
    out_.rule('-', charsPerLine_);
  }

  void itemLines(std::size_t line) {
    const BillItem& item = job_.items[line];
    const bool narrow = job_.paperWidthMm <= 58;
    // On narrow paper the whole name gets a line of its own; the printer wraps it.
    if (narrow) out_.line(item.itemName);
    // On narrow paper the name cell stays empty but is still passed, which keeps the amounts in
    // their own columns.
    out_.row(amountCells(line, narrow ? QString() : item.itemName), widths_);
    if (columns().showPrice && item.hsnCode && !item.hsnCode->trimmed().isEmpty()) {
      out_.line(receiptHsnLine(*item.hsnCode));
    }
  }

  void totals() {
    const Bill& bill = job_.bill;
    const std::vector<ReceiptSummaryRow> summary =
        receiptSummaryRows(bill, job_.items, columns(), job_.profile.taxId);
    for (const ReceiptSummaryRow& row : summary) totalLine(row.label, row.amount, row.prefix);
    // With no summary rows the rule is left out too, as the table has already ended with one.
    if (!summary.empty()) out_.rule('=', charsPerLine_);
    if (job_.format.showItemCount) {
      out_.line(job_.format.itemCountLabel + QStringLiteral(": ") + formatReceiptQty(billTotalUnits(job_.items)));
    }
    // Laid out for normal width and printed at double width: a printer that
    // wraps shows the label, then the amount right-aligned below it.
    out_.bold(true).textSize(kEscPosDoubleWidth);
    totalLine(columns().totalHeader.toUpper() + QLatin1Char(':'), bill.totalAmount, QString(), true);
    // The size must be reset before the rule: charsPerLine_ characters at double width would need
    // two lines.
    out_.textSize(0).bold(false).rule('=', charsPerLine_);
  }

  void closing() {
    out_.line(receiptPaymentLine(job_.bill.paymentMode));
    out_.command(escPosFeedLines(1)).align(EscPosAlignment::centre);
    for (const QString& footer : job_.footerLines) {
      if (!footer.trimmed().isEmpty()) out_.line(footer);
    }
    out_.command(buildReceiptCutSequence(job_.feedLines, job_.autoCut));
  }

  // The cells of one item in column order. Name and total are always present, so there are at
  // least two, and the total is the last, where totalLine() puts its amounts too.
  QStringList amountCells(std::size_t line, const QString& name) const {
    const BillItem& item = job_.items[line];
    const bool decimals = columns().showItemDecimals;
    QStringList cells{name};
    if (columns().showQty) cells << formatReceiptQty(item.quantity);
    if (columns().showPrice) cells << money(item.itemPrice, decimals, false);
    if (columns().showTax) cells << money(lineTaxes_[line], decimals, false);
    cells << money(item.total, decimals, false);
    return cells;
  }

  // With symbolOnTotalOnly the symbol appears on the grand total alone; otherwise every amount
  // carries it, which also makes the columns wider in fittedWidths().
  QString money(double amount, bool showDecimals, bool isGrandTotal) const {
    const QString text = formatReceiptAmount(amount, showDecimals);
    return job_.symbolOnTotalOnly && !isGrandTotal ? text : symbol_ + text;
  }

  // The label against all columns but the last, the amount under the line totals.
  void totalLine(const QString& label, double amount, const QString& prefix = {}, bool isGrandTotal = false) {
    const int amountWidth = widths_.back();
    // With widths 24, 6, 8 and 10 the label gets 38 characters and the amount the last 10.
    const int labelWidth = std::accumulate(widths_.begin(), widths_.end() - 1, 0);
    out_.row({label, prefix + money(amount, true, isGrandTotal)}, {labelWidth, amountWidth});
  }

  // The Part's shares, widened so that every amount of this bill prints whole.
  std::vector<int> fittedWidths() const {
    // Entry 0, the item name, is never measured and stays 0; only the amount columns ask for room.
    std::vector<int> widest(rawColumnWidthShares(columns()).size(), 0);
    const auto measure = [&widest](const QStringList& texts) {
      for (qsizetype i = 1; i < texts.size() && i < qsizetype(widest.size()); ++i) {
        // Counted in graphemes, not in QChar units, so a symbol made of several code units counts
        // once.
        widest[std::size_t(i)] = std::max(widest[std::size_t(i)], graphemeCount(texts[i]));
      }
    };
    for (std::size_t line = 0; line < job_.items.size(); ++line) measure(amountCells(line, QString()));
    // The last column also holds the summary amounts and the grand total, so these are measured as
    // totalLine() prints them: with decimals, prefix and symbol. A discount's "-" takes one
    // character more.
    int& total = widest.back();
    for (const ReceiptSummaryRow& row : receiptSummaryRows(job_.bill, job_.items, columns(), job_.profile.taxId)) {
      total = std::max(total, graphemeCount(row.prefix + money(row.amount, true, false)));
    }
    total = std::max(total, graphemeCount(money(job_.bill.totalAmount, true, true)));
    return fitRawColumnWidths(rawColumnWidths(charsPerLine_, columns()), widest, charsPerLine_);
  }

  // Held by reference, so the job must outlive the layout; formatBill() uses the layout within one
  // expression.
  const RawReceiptJob& job_;
  const int charsPerLine_;
  const QString symbol_;
  const std::vector<double> lineTaxes_;
  // Members are initialised in the order declared here. fittedWidths() reads charsPerLine_,
  // symbol_ and lineTaxes_, so widths_ has to stay below them.
  const std::vector<int> widths_;
  EscPosText out_;
};

}  // namespace

QByteArray formatBill(const RawReceiptJob& job, const std::optional<QByteArray>& logo) {
  return RawReceiptLayout(job).build(logo);
}

// The job is taken by value, so it lives in the coroutine while the logo is awaited.
Task<QByteArray> buildRawReceiptBytes(RawReceiptJob job) {
  Task<std::optional<QByteArray>> encoding =
      encodeLogoFileEscPos(job.profile.logoPath, paperMmToPixels(job.paperWidthMm));
  const std::optional<QByteArray> logo = co_await std::move(encoding);
  co_return formatBill(job, logo);
}

}  // namespace morvado
