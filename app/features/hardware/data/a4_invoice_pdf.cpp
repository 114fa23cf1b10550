/*
 * Lays a bill out as an A4 PDF and returns its bytes. The bill is written top to bottom into a
 * text document through one cursor, which is then printed to a PDF writer in memory. Whether the
 * bill is a GST invoice decides the layout: a GST invoice gets supply and buyer details, a table
 * with tax columns, tax lines per rate and a signature, while other bills get a plain four-column
 * table. The GST shares are worked out once, before writing, and feed both the table and the
 * totals. Callers can build the PDF directly or have it done in the background.
 */
#include "features/hardware/data/a4_invoice_pdf.h"

#include "core/utils/background.h"
#include "core/utils/double_text.h"
#include "domain/bill_label.h"
#include "domain/gst_state_codes.h"
#include "domain/sell_unit.h"
#include "domain/stored_bill_lines.h"
#include "features/hardware/data/receipt_amounts.h"
#include "features/hardware/data/receipt_texts.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

namespace morvado {

namespace {

// Lengths here are in points, as the writer is set to 72 units an inch: 2 / 2.54 * 72 = 56.69.
constexpr double kMargin = 56.69;  // 2 cm
constexpr double kCellPadding = 5;
// The GST table has eight or nine columns against four in the plain one, so its cells get less
// padding.
constexpr double kGstCellPadding = 3;
constexpr double kBorder = 0.5;

QTextCharFormat textFormat(double size, bool bold = false) {
  QTextCharFormat format;
  format.setFontPointSize(size);
  format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
  return format;
}

QTextBlockFormat blockFormat(Qt::Alignment align = Qt::AlignLeft, double spaceAfter = 0) {
  QTextBlockFormat format;
  format.setAlignment(align);
  format.setBottomMargin(spaceAfter);
  return format;
}

// Every side of a cell drawn: with collapsed borders Qt draws only what the cells ask for.
QTextTableCellFormat borderedCell(double padding) {
  QTextTableCellFormat format;
  format.setBorder(kBorder);
  format.setBorderBrush(Qt::black);
  format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
  format.setPadding(padding);
  return format;
}

QTextTableFormat borderlessTable(double topMargin = 0) {
  QTextTableFormat format;
  format.setBorder(0);
  format.setCellPadding(0);
  format.setCellSpacing(0);
  format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
  format.setTopMargin(topMargin);
  return format;
}

// Builds one invoice and is good for a single write(), since the document and first_ keep what was
// written. It holds references to the bill, symbol, items and profile, so these must outlive it;
// billPdf() uses it as a temporary within one expression.
class InvoiceDocument {
 public:
  InvoiceDocument(const Bill& bill, const QString& symbol, const std::vector<BillItem>& items,
                  const ShopProfile& profile)
      : bill_(bill),
        symbol_(symbol),
        items_(items),
        profile_(profile),
        gst_(isGstInvoice(bill)),
        tax_(storedBillGst(bill, items, gstSupplyOf(bill.placeOfSupply, profile.taxId))),
        cursor_(&document_) {}

  QByteArray write() {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // At 72 units an inch one writer unit is one point, the unit of the page size and margins
    // below. Using the writer as the layout's paint device makes the text be measured at that same
    // resolution.
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    document_.documentLayout()->setPaintDevice(&writer);
    // With a page size set, the document breaks into pages itself and print() uses those pages.
    // Without it, print() would lay out a copy with margins and page numbers of its own. The
    // writer's margins are zero, so the root frame's margin is the one that counts.
    document_.setPageSize(QPageSize(QPageSize::A4).size(QPageSize::Point));
    QTextFrameFormat root = document_.rootFrame()->frameFormat();
    root.setMargin(kMargin);
    document_.rootFrame()->setFrameFormat(root);
    // One edit block: the layout runs once at its end. Outside one, Qt lays the
    // whole table out again after every cell's edit, which grows with the square of the lines.
    cursor_.beginEditBlock();
    fill();
    cursor_.endEditBlock();
    document_.print(&writer);
    // print() has finished its painter by now, which completes the PDF, so the bytes are whole.
    return bytes;
  }

 private:
  QString amount(Money value) const { return symbol_ + QString::fromStdString(value.decimalText()); }
  // Plain numbers are rounded to two decimals, so 12.5 prints as 12.50 after the symbol. Money
  // values take the overload above and use their own decimal text.
  QString amount(double value) const { return symbol_ + QString::number(value, 'f', 2); }

  // Appends a paragraph at the cursor. A new document already contains one empty block, so the
  // first call fills that block; inserting another would leave a blank line above the shop name.
  void paragraph(const QString& text, const QTextCharFormat& format, const QTextBlockFormat& block) {
    if (first_) {
      cursor_.setBlockFormat(block);
      cursor_.setCharFormat(format);
      first_ = false;
    } else {
      cursor_.insertBlock(block, format);
    }
    cursor_.insertText(text, format);
  }

  // Writes the parts in page order, as the cursor just moves forward. The heading is written for
  // any bill, with "Invoice" standing in for an empty shop name, so it is the paragraph that uses
  // up the document's first block.
  void fill() {
    QTextBlockFormat heading = blockFormat();
    heading.setHeadingLevel(1);
    paragraph(profile_.shopName.isEmpty() ? QStringLiteral("Invoice") : profile_.shopName, textFormat(18, true),
              heading);
    if (!profile_.address.isEmpty()) paragraph(profile_.address, textFormat(9), blockFormat());
    if (!profile_.phone.isEmpty()) paragraph(QStringLiteral("Tel: ") + profile_.phone, textFormat(9), blockFormat());
    if (!profile_.taxId.isEmpty()) paragraph(QStringLiteral("GSTIN: ") + profile_.taxId, textFormat(9), blockFormat());
    if (gst_) {
      QTextBlockFormat title = blockFormat(Qt::AlignHCenter);
      title.setTopMargin(10);
      paragraph(QStringLiteral("Tax Invoice"), textFormat(14, true), title);
    }
    if (bill_.status == QLatin1String("voided")) {
      paragraph(QStringLiteral("*** VOID ***"), textFormat(14, true), blockFormat(Qt::AlignHCenter));
    }
    labelAndDate();
    // The gap of 8 goes below the last line before the table. On a GST invoice more lines follow,
    // and the gap is left to supplyAndBuyer().
    paragraph(QStringLiteral("Payment: ") + bill_.paymentMode, textFormat(10), blockFormat(Qt::AlignLeft, gst_ ? 0 : 8));
    if (gst_) supplyAndBuyer();
    if (gst_) {
      gstLinesTable();
    } else {
      linesTable();
    }
    totals();
    if (gst_) signature();
  }

  // The label at the left, the date at the right of one line.
  void labelAndDate() {
    QTextTable* line = cursor_.insertTable(1, 2, borderlessTable(12));
    line->cellAt(0, 0).firstCursorPosition().insertText(formatBillLabel(bill_), textFormat(10));
    QTextCursor right = line->cellAt(0, 1).firstCursorPosition();
    right.setBlockFormat(blockFormat(Qt::AlignRight));
    right.insertText(bill_.billDateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), textFormat(10));
    // insertTable leaves the cursor in the first cell. Without this move the next paragraph would
    // land inside the table; the other tables end the same way.
    cursor_.movePosition(QTextCursor::End);
  }

  // Writes the place of supply, the reverse charge line and the buyer. A state code without a
  // known name is printed bare, and a bill without a place of supply gets no such line.
  void supplyAndBuyer() {
    const std::optional<QString> state = bill_.placeOfSupply ? gstStateName(*bill_.placeOfSupply) : std::nullopt;
    if (bill_.placeOfSupply) {
      const QString supply = state ? *state + QStringLiteral(" (State code: ") + *bill_.placeOfSupply + QLatin1Char(')')
                                   : *bill_.placeOfSupply;
      paragraph(QStringLiteral("Place of supply: ") + supply, textFormat(10), blockFormat());
    }
    paragraph(QStringLiteral("Reverse charge: No"), textFormat(10), blockFormat(Qt::AlignLeft, 8));
    const QString name = bill_.customerName.value_or(QString()).trimmed();
    const QString address = bill_.customerAddress.value_or(QString()).trimmed();
    const QString gstin = bill_.customerGstin.value_or(QString()).trimmed();
    // A phone number alone doesn't open a "Bill to" block; it needs a name, an address or a GSTIN
    // beside it.
    if (name.isEmpty() && address.isEmpty() && gstin.isEmpty()) return;
    paragraph(QStringLiteral("Bill to"), textFormat(10, true), blockFormat());
    if (!name.isEmpty()) paragraph(name, textFormat(10), blockFormat());
    if (!address.isEmpty()) paragraph(address, textFormat(9), blockFormat());
    if (!gstin.isEmpty()) paragraph(QStringLiteral("GSTIN: ") + gstin, textFormat(9), blockFormat());
    if (bill_.customerPhone && !bill_.customerPhone->isEmpty()) {
      paragraph(QStringLiteral("Phone: ") + *bill_.customerPhone, textFormat(9), blockFormat());
    }
    // Which buyer line comes last depends on what the bill has, so the gap before the table is
    // added afterwards, to the block the cursor is in.
    QTextBlockFormat spacer = cursor_.blockFormat();
    spacer.setBottomMargin(8);
    cursor_.setBlockFormat(spacer);
  }

  QTextTable* borderedTable(int rows, int columns, double padding) {
    QTextTableFormat format;
    format.setBorder(kBorder);
    format.setBorderBrush(Qt::black);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setBorderCollapse(true);
    format.setCellPadding(padding);
    format.setCellSpacing(0);
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    // Repeats the title row at the top of each page the table runs on to.
    format.setHeaderRowCount(1);
    QTextTable* table = cursor_.insertTable(rows, columns, format);
    for (int row = 0; row < rows; ++row) {
      for (int column = 0; column < columns; ++column) table->cellAt(row, column).setFormat(borderedCell(padding));
    }
    return table;
  }

  // Writes one row from its first column. There must be no more cells than the table has columns.
  // Columns from rightFrom onwards are right-aligned and the rest follow align; -1 turns this off.
  static void fillRow(QTextTable* table, int row, const QStringList& cells, const QTextCharFormat& format,
                      Qt::Alignment align = Qt::AlignLeft, int rightFrom = -1) {
    for (int column = 0; column < cells.size(); ++column) {
      QTextCursor cell = table->cellAt(row, column).firstCursorPosition();
      cell.setBlockFormat(blockFormat(rightFrom >= 0 && column >= rightFrom ? Qt::AlignRight : align));
      cell.insertText(cells[column], format);
    }
  }

  void linesTable() {
    // One row more than the items, for the titles, so item 0 goes to row 1. A bill without items
    // gives a table of titles alone.
    QTextTable* table = borderedTable(int(items_.size()) + 1, 4, kCellPadding);
    fillRow(table, 0, {QStringLiteral("Item"), QStringLiteral("Qty"), QStringLiteral("Price"), QStringLiteral("Total")},
            textFormat(9, true), Qt::AlignHCenter);
    for (std::size_t row = 0; row < items_.size(); ++row) {
      const BillItem& item = items_[row];
      fillRow(table, int(row) + 1,
              {item.itemName, doubleToText(item.quantity), amount(item.itemPrice), amount(item.total)}, textFormat(9));
    }
    cursor_.movePosition(QTextCursor::End);
  }

  // Must give as many titles as taxCells() gives cells for the same supply, because the titles set
  // the table's column count.
  QStringList taxTitles() const {
    switch (tax_.supply) {
      case GstSupply::interState: return {QStringLiteral("IGST")};
      case GstSupply::intraState: return {QStringLiteral("CGST"), QStringLiteral("SGST")};
      case GstSupply::unknown: return {QStringLiteral("GST")};
    }
    return {};
  }

  // A tax cell: the amount, and the rate below it. The line's CGST and SGST are its share of its rate's, so
  // each column adds up to the tax lines below the table.
  QStringList taxCells(const LineGstShare& line) const {
    const double percent = line.rate.value();
    const auto cell = [&](Money value, double rate) {
      return amount(value) + QStringLiteral("\n@") + gstRateText(rate) + QLatin1Char('%');
    };
    // Within a state the rate is split in half: a line at 18 gets a CGST and an SGST cell, both
    // marked 9%. Otherwise a single cell carries the whole 18%.
    switch (tax_.supply) {
      case GstSupply::interState: return {cell(line.igst, percent)};
      case GstSupply::intraState: return {cell(line.cgst, percent / 2), cell(line.sgst, percent / 2)};
      case GstSupply::unknown: return {cell(line.tax, percent)};
    }
    return {};
  }

  // "1.5 KGS": the unit the line was sold in; a bill stored before units were kept has none.
  static QString quantityWithUnit(const BillItem& item) {
    const QString quantity = doubleToText(item.quantity);
    if (!item.sellUnit || item.sellUnit->trimmed().isEmpty()) return quantity;
    // The code is a string view, which need not end in a null, so its length is passed along with
    // it.
    const std::string_view code = sellUnitFromStorage(*item.sellUnit).code;
    return quantity + QLatin1Char(' ') + QString::fromLatin1(code.data(), static_cast<qsizetype>(code.size()));
  }

  void gstLinesTable() {
    QStringList titles{QStringLiteral("#"), QStringLiteral("Item"), QStringLiteral("HSN"), QStringLiteral("Qty"),
                       QStringLiteral("Price"), QStringLiteral("Taxable value")};
    // Six fixed columns, one or two for tax and the total make eight columns, or nine for a supply
    // within the state.
    titles << taxTitles() << QStringLiteral("Total");
    QTextTable* table = borderedTable(int(items_.size()) + 1, int(titles.size()), kGstCellPadding);
    fillRow(table, 0, titles, textFormat(9, true), Qt::AlignHCenter);
    for (std::size_t row = 0; row < items_.size(); ++row) {
      const BillItem& item = items_[row];
      // Shares are matched to items by position, so tax_.lines must hold one entry per item in the
      // same order.
      const LineGstShare& line = tax_.lines[row];
      QStringList cells{QString::number(row + 1), item.itemName, item.hsnCode.value_or(QString()).trimmed(),
                        quantityWithUnit(item), amount(item.itemPrice), amount(line.taxable)};
      cells << taxCells(line) << amount(line.total);
      // Right-aligns from column 3, Qty, onwards; the number, item and HSN stay at the left.
      fillRow(table, int(row) + 1, cells, textFormat(9), Qt::AlignLeft, 3);
    }
    cursor_.movePosition(QTextCursor::End);
  }

  void rightLine(const QString& text, const QTextCharFormat& format, double spaceAbove = 0) {
    QTextBlockFormat block = blockFormat(Qt::AlignRight);
    block.setTopMargin(spaceAbove);
    paragraph(text, format, block);
  }

  // The taxable value and the lines per rate come from the computed shares, while tax, discount
  // and total are the amounts stored on the bill and are not summed up here.
  void totals() {
    if (gst_) {
      rightLine(QStringLiteral("Taxable value: ") + amount(tax_.taxable), textFormat(10), 12);
      for (const RateGstRow& rate : tax_.rates) {
        const double percent = rate.rate.value();
        switch (tax_.supply) {
          case GstSupply::interState:
            rightLine(QStringLiteral("IGST @%1%: ").arg(gstRateText(percent)) + amount(rate.igst), textFormat(10));
            break;
          case GstSupply::intraState:
            rightLine(QStringLiteral("CGST @%1%: ").arg(gstRateText(percent / 2)) + amount(rate.cgst), textFormat(10));
            rightLine(QStringLiteral("SGST @%1%: ").arg(gstRateText(percent / 2)) + amount(rate.sgst), textFormat(10));
            break;
          case GstSupply::unknown:
            rightLine(QStringLiteral("GST @%1%: ").arg(gstRateText(percent)) + amount(rate.tax), textFormat(10));
            break;
        }
      }
    }
    // The gap that sets the totals off from the table belongs to whichever line comes first: this
    // one on a plain bill, the taxable value on a GST invoice.
    rightLine(QStringLiteral("Tax: ") + amount(bill_.taxAmount), textFormat(10), gst_ ? 0 : 12);
    // The minus sign goes before the symbol, so a discount of 50 reads -₹50.00 with ₹ as the
    // symbol; a zero discount has no sign.
    const QString discount = bill_.discountAmount > 0 ? QStringLiteral("-") + amount(bill_.discountAmount)
                                                      : amount(bill_.discountAmount);
    rightLine(QStringLiteral("Discount: ") + discount, textFormat(10));
    rightLine(QStringLiteral("TOTAL: ") + amount(bill_.totalAmount), textFormat(12, true));
  }

  void signature() {
    const QString shop = profile_.shopName.isEmpty() ? QStringLiteral("the supplier") : profile_.shopName;
    rightLine(QStringLiteral("For ") + shop, textFormat(10, true), 36);
    // The space above this line is the room for the signature itself.
    rightLine(QStringLiteral("Authorised signatory"), textFormat(9), 28);
  }

  const Bill& bill_;
  const QString& symbol_;
  const std::vector<BillItem>& items_;
  const ShopProfile& profile_;
  const bool gst_;
  const BillGstShares tax_;
  QTextDocument document_;
  // Must stay declared after document_, since members are built in this order and the cursor
  // attaches to the document when it is made.
  QTextCursor cursor_;
  bool first_ = true;
};

}  // namespace

// Does the whole layout on the calling thread and returns when the PDF is complete.
QByteArray InvoicePdfService::billPdf(const Bill& bill, const QString& currencySymbol,
                                      const std::vector<BillItem>& items, const ShopProfile& profile) {
  return InvoiceDocument(bill, currencySymbol, items, profile).write();
}

// Takes its arguments by value and moves them into the job, so the caller's objects may change or
// go away meanwhile. The references InvoiceDocument holds then point at the job's own copies.
Task<QByteArray> InvoicePdfService::buildBillPdf(Bill bill, QString currencySymbol, std::vector<BillItem> items,
                                                 ShopProfile profile) {
  co_return co_await runInBackground([bill = std::move(bill), currencySymbol = std::move(currencySymbol),
                                      items = std::move(items), profile = std::move(profile)] {
    return billPdf(bill, currencySymbol, items, profile);
  });
}

}  // namespace morvado
