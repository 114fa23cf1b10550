#include "features/hardware/data/label_print_service.h"

#include "core/utils/background.h"
#include "features/hardware/data/barcode_symbol.h"
#include "features/hardware/data/pdf_fonts.h"
#include "features/hardware/data/qr_symbol.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPdfWriter>

#include <cmath>

namespace morvado {

namespace {

constexpr double kLabelPaddingMm = 2;
constexpr double kSheetMarginMm = 10;
constexpr double kHumanTextPt = 6;
constexpr double kCodeTextPt = 5;
const QColor kStickerBorder(224, 224, 224);

// What one label shows, its symbol already encoded.
struct LabelContent {
  QString name;
  QString price;
  QString code;  // empty: no code line
  LabelBarcodeType type = LabelBarcodeType::code128;
  std::vector<bool> bars;
  QString barsText;
  QrSymbol qr;
};

LabelContent labelContent(LabelBarcodeType type, const QString& symbol, const std::optional<QString>& code,
                          const QString& name, double price) {
  LabelContent content{.name = name, .price = symbol + QString::number(price, 'f', 2), .code = code.value_or(QString()),
                       .type = type};
  const QString data = LabelPrintService::barcodeData(code, name);
  if (type == LabelBarcodeType::qrCode) {
    content.qr = qrCodeSymbol(data);
  } else {
    const bool ean = type == LabelBarcodeType::ean13;
    if (ean) {
      if (const std::optional<QString> problem = ean13CodeProblem(data)) throw LabelCodeError(problem->toStdString());
    }
    const QString encoded = LabelPrintService::sanitizeBarcodeData(data, ean);
    content.bars = linearBarcodeModules(type, encoded);
    content.barsText = ean ? encoded + ean13CheckDigit(encoded) : encoded;
  }
  return content;
}

// The longest start of the text that fits the width.
QString cutToWidth(const QString& text, const QFontMetricsF& metrics, double width) {
  QString cut = text;
  while (!cut.isEmpty() && metrics.horizontalAdvance(cut) > width) cut.chop(1);
  return cut;
}

class LabelPainter {
 public:
  LabelPainter(QPainter& painter, const LabelSizeSpec& spec)
      : painter_(painter), spec_(spec), fonts_(loadPdfFonts()) {}

  // The column centred both ways in the box.
  void draw(const QRectF& box, const LabelContent& content) {
    const QFont nameFont = fonts_.font(spec_.namePt, true);
    const QFont priceFont = fonts_.font(spec_.pricePt, true);
    const QFont humanFont = fonts_.font(kHumanTextPt, false);
    const QFont codeFont = fonts_.font(kCodeTextPt, false);
    const bool qr = content.type == LabelBarcodeType::qrCode;
    const double symbolHeight = qr ? spec_.qrSidePt : spec_.linearHeightPt + height(humanFont);
    double height = this->height(nameFont) + 2 + this->height(priceFont) + 3 + symbolHeight;
    if (!content.code.isEmpty()) height += 1 + this->height(codeFont);
    double top = box.top() + (box.height() - height) / 2;

    painter_.save();
    painter_.setClipRect(box);
    const QFontMetricsF nameMetrics(nameFont, painter_.device());
    top = text(box, top, cutToWidth(content.name, nameMetrics, box.width()), nameFont) + 2;
    top = text(box, top, content.price, priceFont) + 3;
    if (qr) {
      drawQrSymbol(painter_, QRectF(box.center().x() - spec_.qrSidePt / 2, top, spec_.qrSidePt, spec_.qrSidePt),
                   content.qr);
      top += spec_.qrSidePt;
    } else {
      drawBarcodeModules(painter_,
                         QRectF(box.center().x() - spec_.linearWidthPt / 2, top, spec_.linearWidthPt,
                                spec_.linearHeightPt),
                         content.bars);
      top = text(box, top + spec_.linearHeightPt, content.barsText, humanFont);
    }
    if (!content.code.isEmpty()) text(box, top + 1, content.code, codeFont);
    painter_.restore();
  }

 private:
  double height(const QFont& font) const { return QFontMetricsF(font, painter_.device()).height(); }

  double text(const QRectF& box, double top, const QString& line, const QFont& font) {
    painter_.setFont(font);
    const double lineHeight = height(font);
    painter_.drawText(QRectF(box.left(), top, box.width(), lineHeight), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                      line);
    return top + lineHeight;
  }

  QPainter& painter_;
  const LabelSizeSpec& spec_;
  const PdfFontPair fonts_;
};

struct PdfTarget {
  QByteArray bytes;
  QBuffer buffer{&bytes};
  QPdfWriter writer{&buffer};

  explicit PdfTarget(const QPageSize& page) {
    writer.setResolution(72);
    writer.setPageSize(page);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
  }
};

}  // namespace

QString LabelPrintService::barcodeData(const std::optional<QString>& code, const QString& name) {
  return code && !code->isEmpty() ? *code : name;
}

QString LabelPrintService::sanitizeBarcodeData(const QString& data, bool ean) {
  if (!ean) return data;
  QString digits;
  for (const QChar c : data) {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += c;
  }
  return digits.size() >= 12 ? digits.left(12) : digits.rightJustified(12, QLatin1Char('0'));
}

QByteArray LabelPrintService::labelPdf(LabelBarcodeType barcodeType, const QString& currencySymbol,
                                       const std::optional<QString>& code, const QString& name, LabelSize size,
                                       int copies, double price) {
  if (copies < 1) throw std::invalid_argument("A label needs at least one copy.");
  const LabelSizeSpec& spec = labelSizeSpec(size);
  const LabelContent content = labelContent(barcodeType, currencySymbol, code, name, price);
  const QSizeF page(millimetresToPoints(spec.widthMm), millimetresToPoints(spec.heightMm));
  PdfTarget target(QPageSize(page, QPageSize::Point, QString(), QPageSize::ExactMatch));
  target.buffer.open(QIODevice::WriteOnly);
  QPainter painter(&target.writer);
  LabelPainter label(painter, spec);
  const double padding = millimetresToPoints(kLabelPaddingMm);
  for (int copy = 0; copy < copies; ++copy) {
    if (copy > 0) target.writer.newPage();
    label.draw(QRectF(QPointF(0, 0), page).adjusted(padding, padding, -padding, -padding), content);
  }
  painter.end();
  return target.bytes;
}

QByteArray LabelPrintService::stickerSheetPdf(LabelBarcodeType barcodeType, const QString& currencySymbol,
                                              const std::vector<LabelSheetEntry>& entries, LabelSize size) {
  const LabelSizeSpec& spec = labelSizeSpec(size);
  const double w = millimetresToPoints(spec.widthMm);
  const double h = millimetresToPoints(spec.heightMm);
  const QSizeF a4 = QPageSize(QPageSize::A4).definitionSize() * 72 / 25.4;
  const double margin = millimetresToPoints(kSheetMarginMm);
  const int columns = int(std::floor((a4.width() - 2 * margin) / w));
  const int rows = int(std::floor((a4.height() - 2 * margin) / h));
  if (columns * rows < 1) throw std::invalid_argument("Label size is too large to fit on an A4 page.");

  // Every code is checked before anything is drawn, so a refused sheet names all its faulty items.
  std::vector<LabelContent> stickers;
  QStringList problems;
  for (const LabelSheetEntry& entry : entries) {
    if (entry.count < 1) continue;
    try {
      const LabelContent content = labelContent(barcodeType, currencySymbol, entry.item.code, entry.item.name,
                                                entry.item.price);
      stickers.insert(stickers.end(), std::size_t(entry.count), content);
    } catch (const LabelCodeError& error) {
      problems << QString::fromUtf8(error.what());
    }
  }
  if (!problems.isEmpty()) throw LabelCodeError(problems.join(QLatin1Char('\n')).toStdString());

  PdfTarget target{QPageSize(QPageSize::A4)};
  target.buffer.open(QIODevice::WriteOnly);
  QPainter painter(&target.writer);
  if (stickers.empty()) {
    painter.setFont(loadPdfFonts().font(12, false));
    painter.drawText(QRectF(QPointF(0, 0), a4), Qt::AlignCenter, QStringLiteral("No items selected for printing."));
    painter.end();
    return target.bytes;
  }
  LabelPainter label(painter, spec);
  const double padding = millimetresToPoints(kLabelPaddingMm);
  const std::size_t perPage = std::size_t(columns * rows);
  for (std::size_t i = 0; i < stickers.size(); ++i) {
    if (i > 0 && i % perPage == 0) target.writer.newPage();
    const std::size_t place = i % perPage;
    const QRectF box(margin + double(place % std::size_t(columns)) * w, margin + double(place / std::size_t(columns)) * h, w, h);
    painter.setPen(QPen(kStickerBorder, 0.5));
    painter.drawRect(box);
    painter.setPen(Qt::black);
    label.draw(box.adjusted(padding, padding, -padding, -padding), stickers[i]);
  }
  painter.end();
  return target.bytes;
}

Task<QByteArray> LabelPrintService::generateLabel(LabelBarcodeType barcodeType, QString currencySymbol,
                                                  std::optional<QString> code, QString name, LabelSize size,
                                                  int copies, double price) {
  co_return co_await runInBackground(
      [=] { return labelPdf(barcodeType, currencySymbol, code, name, size, copies, price); });
}

Task<QByteArray> LabelPrintService::generateA4StickerSheet(LabelBarcodeType barcodeType, QString currencySymbol,
                                                           std::vector<LabelSheetEntry> entries, LabelSize size) {
  co_return co_await runInBackground([barcodeType, currencySymbol = std::move(currencySymbol),
                                      entries = std::move(entries),
                                      size] { return stickerSheetPdf(barcodeType, currencySymbol, entries, size); });
}

}  // namespace morvado
