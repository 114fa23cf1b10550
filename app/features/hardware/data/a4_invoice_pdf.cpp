#include "features/hardware/data/a4_invoice_pdf.h"

#include "core/utils/background.h"
#include "core/utils/double_text.h"
#include "features/billing/data/bill_label.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

namespace morvado {

namespace {

constexpr double kMargin = 56.69;  // 2 cm
constexpr double kCellPadding = 5;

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

class InvoiceDocument {
 public:
  InvoiceDocument(const Bill& bill, const QString& symbol, const std::vector<BillItem>& items,
                  const ShopProfile& profile)
      : bill_(bill), symbol_(symbol), items_(items), profile_(profile), cursor_(&document_) {}

  QByteArray write() {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    document_.documentLayout()->setPaintDevice(&writer);
    document_.setPageSize(QPageSize(QPageSize::A4).size(QPageSize::Point));
    QTextFrameFormat root = document_.rootFrame()->frameFormat();
    root.setMargin(kMargin);
    document_.rootFrame()->setFrameFormat(root);
    fill();
    document_.print(&writer);
    return bytes;
  }

 private:
  QString amount(double value) const { return symbol_ + QString::number(value, 'f', 2); }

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

  void fill() {
    QTextBlockFormat heading = blockFormat();
    heading.setHeadingLevel(1);
    paragraph(profile_.shopName.isEmpty() ? QStringLiteral("Invoice") : profile_.shopName, textFormat(18, true),
              heading);
    if (!profile_.address.isEmpty()) paragraph(profile_.address, textFormat(9), blockFormat());
    if (!profile_.phone.isEmpty()) paragraph(QStringLiteral("Tel: ") + profile_.phone, textFormat(9), blockFormat());
    if (!profile_.taxId.isEmpty()) paragraph(QStringLiteral("GSTIN: ") + profile_.taxId, textFormat(9), blockFormat());
    labelAndDate();
    paragraph(QStringLiteral("Payment: ") + bill_.paymentMode, textFormat(10), blockFormat(Qt::AlignLeft, 8));
    linesTable();
    QTextBlockFormat totals = blockFormat(Qt::AlignRight);
    totals.setTopMargin(12);
    paragraph(QStringLiteral("Tax: ") + amount(bill_.taxAmount), textFormat(10), totals);
    paragraph(QStringLiteral("Discount: ") + amount(bill_.discountAmount), textFormat(10), blockFormat(Qt::AlignRight));
    paragraph(QStringLiteral("TOTAL: ") + amount(bill_.totalAmount), textFormat(12, true), blockFormat(Qt::AlignRight));
  }

  // The label at the left, the date at the right of one line.
  void labelAndDate() {
    QTextTableFormat format;
    format.setBorder(0);
    format.setCellPadding(0);
    format.setCellSpacing(0);
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    format.setTopMargin(12);
    QTextTable* line = cursor_.insertTable(1, 2, format);
    line->cellAt(0, 0).firstCursorPosition().insertText(formatBillLabel(bill_), textFormat(10));
    QTextCursor right = line->cellAt(0, 1).firstCursorPosition();
    right.setBlockFormat(blockFormat(Qt::AlignRight));
    right.insertText(bill_.billDateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), textFormat(10));
    cursor_.movePosition(QTextCursor::End);
  }

  void linesTable() {
    QTextTableFormat format;
    format.setBorder(0.5);
    format.setBorderBrush(Qt::black);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setBorderCollapse(true);
    format.setCellPadding(kCellPadding);
    format.setCellSpacing(0);
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    format.setHeaderRowCount(1);
    QTextTable* table = cursor_.insertTable(int(items_.size()) + 1, 4, format);
    const QStringList titles{QStringLiteral("Item"), QStringLiteral("Qty"), QStringLiteral("Price"),
                             QStringLiteral("Total")};
    for (int column = 0; column < titles.size(); ++column) {
      QTextCursor cell = table->cellAt(0, column).firstCursorPosition();
      cell.setBlockFormat(blockFormat(Qt::AlignHCenter));
      cell.insertText(titles[column], textFormat(9, true));
    }
    for (std::size_t row = 0; row < items_.size(); ++row) {
      const BillItem& item = items_[row];
      const QStringList cells{item.itemName, doubleToText(item.quantity), amount(item.itemPrice), amount(item.total)};
      for (int column = 0; column < cells.size(); ++column) {
        table->cellAt(int(row) + 1, column).firstCursorPosition().insertText(cells[column], textFormat(9));
      }
    }
    cursor_.movePosition(QTextCursor::End);
  }

  const Bill& bill_;
  const QString& symbol_;
  const std::vector<BillItem>& items_;
  const ShopProfile& profile_;
  QTextDocument document_;
  QTextCursor cursor_;
  bool first_ = true;
};

}  // namespace

QByteArray InvoicePdfService::billPdf(const Bill& bill, const QString& currencySymbol,
                                      const std::vector<BillItem>& items, const ShopProfile& profile) {
  return InvoiceDocument(bill, currencySymbol, items, profile).write();
}

Task<QByteArray> InvoicePdfService::buildBillPdf(Bill bill, QString currencySymbol, std::vector<BillItem> items,
                                                 ShopProfile profile) {
  co_return co_await runInBackground([bill = std::move(bill), currencySymbol = std::move(currencySymbol),
                                      items = std::move(items), profile = std::move(profile)] {
    return billPdf(bill, currencySymbol, items, profile);
  });
}

}  // namespace morvado
