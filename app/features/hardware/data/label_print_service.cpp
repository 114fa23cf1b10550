/*
 * Draws product labels with a barcode or QR code, as PDF pages, as an A4 sticker sheet or as
 * images for a thermal printer. The three outputs share one path: the label's content is encoded
 * first, then a painter measures the texts, fits the symbol into the space left and draws the
 * column. The canvas settings carry the difference between PDF points and printer dots. Codes that
 * cannot be encoded or would be too small to scan are refused with LabelCodeError. The task
 * functions at the end run the PDF work in the background.
 */
#include "features/hardware/data/label_print_service.h"

#include "core/utils/background.h"
#include "features/hardware/data/barcode_symbol.h"
#include "features/hardware/data/pdf_fonts.h"
#include "features/hardware/data/qr_symbol.h"
#include "features/hardware/data/text_fitting.h"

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
  QString data;  // what the symbol carries
  LabelBarcodeType type = LabelBarcodeType::code128;
  // Modules of a linear symbol without its quiet zones; empty for a QR code, which fills `qr`
  // instead.
  std::vector<bool> bars;
  // Text printed under the bars. For EAN-13 it includes the check digit.
  QString barsText;
  QrSymbol qr;
};

// Quiet zones in modules: Code 128 ten on each side, EAN-13 eleven before and
// seven after, QR four all round.
constexpr int kCode128Quiet = 10;
constexpr int kEanQuietLeft = 11;
constexpr int kEanQuietRight = 7;
constexpr int kQrQuiet = 4;
// The narrowest module a shop's scanner reads: 0.25 mm, two dots of a 203 dpi printer.
constexpr double kMinModuleMm = 0.25;
constexpr int kMinModuleDots = 2;

// Does the encoding once, so the same content can be drawn for many copies. Throws LabelCodeError
// when the data does not suit EAN-13.
LabelContent labelContent(LabelBarcodeType type, const QString& symbol, const std::optional<QString>& code,
                          const QString& name, double price) {
  LabelContent content{.name = name, .price = symbol + QString::number(price, 'f', 2), .code = code.value_or(QString()),
                       .type = type};
  content.data = LabelPrintService::barcodeData(code, name);
  if (type == LabelBarcodeType::qrCode) {
    content.qr = qrCodeSymbol(content.data);
  } else {
    const bool ean = type == LabelBarcodeType::ean13;
    if (ean) {
      // Checked on the raw data, because the clean-up below pads and cuts and would turn
      // unsuitable input into twelve digits that look fine.
      if (const std::optional<QString> problem = ean13CodeProblem(content.data)) {
        throw LabelCodeError(problem->toStdString());
      }
    }
    const QString encoded = LabelPrintService::sanitizeBarcodeData(content.data, ean);
    content.bars = linearBarcodeModules(type, encoded);
    // The encoder is given twelve digits, while the reader sees thirteen: 123456789012 is shown as
    // 1234567890128.
    content.barsText = ean ? encoded + ean13CheckDigit(encoded) : encoded;
  }
  return content;
}

// Where a label is drawn: a PDF in points, or the thermal printer's dots, where
// every module of a symbol must be a whole number of dots or bars merge.
struct LabelCanvas {
  double unitsPerPt = 1;
  bool wholeDots = false;

  // In PDF units 0.25 mm is about 0.71 points; on the printer the limit is two whole dots.
  double minModule() const { return wholeDots ? kMinModuleDots : millimetresToPoints(kMinModuleMm); }
  // Rounds down, so a snapped size never exceeds the room it was computed from. PDF values pass
  // unchanged.
  double snap(double value) const { return wholeDots ? std::floor(value) : value; }
};

QString symbolName(LabelBarcodeType type) {
  switch (type) {
    case LabelBarcodeType::code128: return QStringLiteral("Code 128 barcode");
    case LabelBarcodeType::ean13: return QStringLiteral("EAN-13 barcode");
    case LabelBarcodeType::qrCode: return QStringLiteral("QR code");
  }
  return {};
}

class LabelPainter {
 public:
  // The painter and the size specification are kept by reference and must outlive this object. The
  // fonts are loaded once here and reused for every label it draws.
  LabelPainter(QPainter& painter, const LabelSizeSpec& spec, LabelCanvas canvas)
      : painter_(painter), spec_(spec), canvas_(canvas), fonts_(loadPdfFonts()) {}

  // The column centred both ways in the box. A symbol that cannot be drawn
  // there with modules a scanner reads is refused with LabelCodeError.
  void draw(const QRectF& box, const LabelContent& content) {
    const QFont nameFont = font(spec_.namePt, true);
    const QFont priceFont = font(spec_.pricePt, true);
    const QFont humanFont = font(kHumanTextPt, false);
    const QFont codeFont = font(kCodeTextPt, false);
    const bool qr = content.type == LabelBarcodeType::qrCode;
    // One point in canvas units, so the spacing scales with the output.
    const double gap = canvas_.unitsPerPt;
    // Height of the name, price and optional code lines with their gaps. The text under linear
    // bars is not part of it and is subtracted separately below.
    const double textHeight = height(nameFont) + 2 * gap + height(priceFont) + 3 * gap +
                              (content.code.isEmpty() ? 0 : gap + height(codeFont));
    // The symbol is sized before the painter is touched, so a refused label throws with nothing of
    // it drawn and no saved state left open.
    const Symbol symbol = qr ? qrSymbol(box, content, box.height() - textHeight)
                             : linearSymbol(box, content, box.height() - textHeight - height(humanFont));
    const double symbolHeight = qr ? symbol.height : symbol.height + height(humanFont);
    // Half of the unused height goes above the column. The symbol was limited to the remaining
    // room, so the column does not start above the box.
    double top = box.top() + (box.height() - textHeight - symbolHeight) / 2;

    painter_.save();
    // Only the name is shortened to the width; other texts that are too long are cut off at the
    // box edge by this clip.
    painter_.setClipRect(box);
    top = text(box, top, elideTextToWidth(content.name, nameFont, box.width(), painter_.device()), nameFont) + 2 * gap;
    top = text(box, top, content.price, priceFont) + 3 * gap;
    // With the origin on a whole dot and a whole number of dots per module, every module edge
    // falls on a dot boundary.
    const double left = canvas_.snap(box.center().x() - symbol.width / 2);
    const double symbolTop = canvas_.snap(top);
    if (qr) {
      // The symbol's width includes its quiet zones, so the drawing starts inside them and the
      // white margin remains on all sides.
      const double quiet = kQrQuiet * symbol.module;
      drawQrSymbol(painter_,
                   QRectF(left + quiet, symbolTop + quiet, content.qr.side * symbol.module,
                          content.qr.side * symbol.module),
                   content.qr);
      top = symbolTop + symbol.height;
    } else {
      const int quietLeft = content.type == LabelBarcodeType::ean13 ? kEanQuietLeft : kCode128Quiet;
      drawBarcodeModules(painter_,
                         QRectF(left + quietLeft * symbol.module, symbolTop,
                                double(content.bars.size()) * symbol.module, symbol.height),
                         content.bars);
      top = text(box, symbolTop + symbol.height, content.barsText, humanFont);
    }
    if (!content.code.isEmpty()) text(box, top + gap, content.code, codeFont);
    painter_.restore();
  }

 private:
  struct Symbol {
    double module = 0;
    double width = 0;   // with its quiet zones
    double height = 0;  // QR: with its quiet zones; linear: the bars
  };

  // The module nearest to the label size's own symbol width, at least the
  // readable one, and no wider than the box allows.
  double moduleFor(int modules, double wanted, double room, const LabelContent& content) const {
    // Largest module that fits, in whole dots on a printer: 110 modules in 336 dots give 3.
    const double fits = canvas_.snap(room / modules);
    // If the preferred width is 300 dots for those 110 modules, 2.73 rounds to 3. Rounding may go
    // up, which is why the next step limits it to what fits.
    double module = std::max(canvas_.minModule(), canvas_.wholeDots ? std::round(wanted / modules) : wanted / modules);
    module = std::min(module, fits);
    // 250 modules in 336 dots leave one dot each, below the minimum of two, so the label is
    // refused. Negative room, when the texts alone overfill the box, ends here too.
    if (module < canvas_.minModule()) {
      throw LabelCodeError(QStringLiteral("The %1 of \u201C%2\u201D does not fit a %3 label at a size a scanner "
                                          "reads. Choose a larger label, or a QR code.")
                               .arg(symbolName(content.type), content.data, spec_.label)
                               .toStdString());
    }
    return module;
  }

  Symbol linearSymbol(const QRectF& box, const LabelContent& content, double heightRoom) const {
    const bool ean = content.type == LabelBarcodeType::ean13;
    // The quiet zones count towards the width: the 95 modules of an EAN-13 become 113, which at
    // 0.25 mm need 28.25 mm.
    const int modules = int(content.bars.size()) + (ean ? kEanQuietLeft + kEanQuietRight : 2 * kCode128Quiet);
    const double module = moduleFor(modules, spec_.linearWidthPt * canvas_.unitsPerPt, box.width(), content);
    const double barHeight = canvas_.snap(std::min(spec_.linearHeightPt * canvas_.unitsPerPt, heightRoom));
    // Bars lower than five modules are refused. This also catches a height that is zero or
    // negative because the texts left no room.
    if (barHeight < 5 * module) {
      throw LabelCodeError(QStringLiteral("The %1 of \u201C%2\u201D does not fit a %3 label. Choose a larger label.")
                               .arg(symbolName(content.type), content.data, spec_.label)
                               .toStdString());
    }
    return {module, modules * module, barHeight};
  }

  Symbol qrSymbol(const QRectF& box, const LabelContent& content, double heightRoom) const {
    const int modules = content.qr.side + 2 * kQrQuiet;
    // The symbol is square, so the smaller of width and height limits it. The smallest QR code, 21
    // modules a side, takes 29 with its quiet zones.
    const double room = std::min(box.width(), heightRoom);
    const double module = moduleFor(modules, spec_.qrSidePt * canvas_.unitsPerPt, room, content);
    return {module, modules * module, modules * module};
  }

  QFont font(double pointSize, bool bold) const { return fonts_.font(pointSize * canvas_.unitsPerPt, bold); }
  // Measured against the device being painted, so the heights match its resolution.
  double height(const QFont& font) const { return QFontMetricsF(font, painter_.device()).height(); }

  // Draws one centred line and returns the y just below it, which lets `draw` stack the lines. The
  // colour is whatever pen the painter has.
  double text(const QRectF& box, double top, const QString& line, const QFont& font) {
    painter_.setFont(font);
    const double lineHeight = height(font);
    painter_.drawText(QRectF(box.left(), top, box.width(), lineHeight), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                      line);
    return top + lineHeight;
  }

  QPainter& painter_;
  const LabelSizeSpec& spec_;
  const LabelCanvas canvas_;
  const PdfFontPair fonts_;
};

// A PDF written to memory. The members depend on each other in this order: the buffer points to
// the bytes and the writer to the buffer, so they must be declared, and thus constructed, in this
// sequence.
struct PdfTarget {
  QByteArray bytes;
  QBuffer buffer{&bytes};
  QPdfWriter writer{&buffer};

  explicit PdfTarget(const QPageSize& page) {
    // At 72 dots per inch one painter unit is one point, which is what the default LabelCanvas
    // assumes.
    writer.setResolution(72);
    writer.setPageSize(page);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
  }
};

}  // namespace

// An empty code counts as none, so the symbol then carries the product name.
QString LabelPrintService::barcodeData(const std::optional<QString>& code, const QString& name) {
  return code && !code->isEmpty() ? *code : name;
}

// For EAN-13 it keeps the digits 0 to 9 and makes them exactly twelve: "1234" becomes
// "000000001234", and a thirteenth digit is dropped because the check digit is computed again.
// Other types keep their data unchanged.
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
  // Declared before the painter, so it outlives it even when drawing throws.
  PdfTarget target(QPageSize(page, QPageSize::Point, QString(), QPageSize::ExactMatch));
  // The buffer must be open before the painter starts, since the writer begins its output then.
  target.buffer.open(QIODevice::WriteOnly);
  QPainter painter(&target.writer);
  LabelPainter label(painter, spec, LabelCanvas{});
  const double padding = millimetresToPoints(kLabelPaddingMm);
  for (int copy = 0; copy < copies; ++copy) {
    // The writer already starts on a first page, so a new one is needed only from the second copy
    // on.
    if (copy > 0) target.writer.newPage();
    label.draw(QRectF(QPointF(0, 0), page).adjusted(padding, padding, -padding, -padding), content);
  }
  // Ending the painter completes the PDF; the bytes are not a full document before that.
  painter.end();
  return target.bytes;
}

QByteArray LabelPrintService::stickerSheetPdf(LabelBarcodeType barcodeType, const QString& currencySymbol,
                                              const std::vector<LabelSheetEntry>& entries, LabelSize size) {
  const LabelSizeSpec& spec = labelSizeSpec(size);
  const double w = millimetresToPoints(spec.widthMm);
  const double h = millimetresToPoints(spec.heightMm);
  // The definition size of A4 is in millimetres; this converts it to points, about 595 by 842.
  const QSizeF a4 = QPageSize(QPageSize::A4).definitionSize() * 72 / 25.4;
  const double margin = millimetresToPoints(kSheetMarginMm);
  // Whole stickers between the margins: a 50 by 25 mm label would give 3 columns and 11 rows, so
  // 33 a page.
  const int columns = int(std::floor((a4.width() - 2 * margin) / w));
  const int rows = int(std::floor((a4.height() - 2 * margin) / h));
  // Also keeps the page arithmetic below from dividing by zero.
  if (columns * rows < 1) throw std::invalid_argument("Label size is too large to fit on an A4 page.");

  // Every code is checked before anything is drawn, so a refused sheet names all its faulty items.
  std::vector<LabelContent> stickers;
  QStringList problems;
  for (const LabelSheetEntry& entry : entries) {
    // Items without copies are left out before their code is looked at, so an unsuitable code on
    // them does not block the sheet.
    if (entry.count < 1) continue;
    try {
      const LabelContent content = labelContent(barcodeType, currencySymbol, entry.item.code, entry.item.name,
                                                entry.item.price);
      stickers.insert(stickers.end(), std::size_t(entry.count), content);
    } catch (const LabelCodeError& error) {
      // Only label code errors are collected; any other exception ends the sheet at once.
      problems << QString::fromUtf8(error.what());
    }
  }
  if (!problems.isEmpty()) throw LabelCodeError(problems.join(QLatin1Char('\n')).toStdString());

  PdfTarget target{QPageSize(QPageSize::A4)};
  target.buffer.open(QIODevice::WriteOnly);
  QPainter painter(&target.writer);
  // With nothing to print the result is still a readable one-page PDF with a notice.
  if (stickers.empty()) {
    painter.setFont(loadPdfFonts().font(12, false));
    painter.drawText(QRectF(QPointF(0, 0), a4), Qt::AlignCenter, QStringLiteral("No items selected for printing."));
    painter.end();
    return target.bytes;
  }
  LabelPainter label(painter, spec, LabelCanvas{});
  const double padding = millimetresToPoints(kLabelPaddingMm);
  const std::size_t perPage = std::size_t(columns * rows);
  for (std::size_t i = 0; i < stickers.size(); ++i) {
    if (i > 0 && i % perPage == 0) target.writer.newPage();
    // Fills rows from left to right. With 3 columns and 33 places a page, sticker 37 counted from
    // zero is place 4 on page two: second column, second row.
    const std::size_t place = i % perPage;
    const QRectF box(margin + double(place % std::size_t(columns)) * w, margin + double(place / std::size_t(columns)) * h, w, h);
    painter.setPen(QPen(kStickerBorder, 0.5));
    painter.drawRect(box);
    // The label's texts use the current pen, so it must go back from the border grey to black
    // before each label.
    painter.setPen(Qt::black);
    label.draw(box.adjusted(padding, padding, -padding, -padding), stickers[i]);
  }
  painter.end();
  return target.bytes;
}

std::vector<QImage> LabelPrintService::thermalLabelPages(LabelBarcodeType barcodeType, const QString& currencySymbol,
                                                         const std::optional<QString>& code, const QString& name,
                                                         LabelSize size, int copies, double price) {
  if (copies < 1) throw std::invalid_argument("A label needs at least one copy.");
  const LabelSizeSpec& spec = labelSizeSpec(size);
  const LabelContent content = labelContent(barcodeType, currencySymbol, code, name, price);
  const int width = labelRasterWidth(size);
  // The width in dots fixes the scale, and the height follows from it. For a label 48 mm wide, 384
  // dots make 8 dots per millimetre.
  const double dotsPerMm = width / spec.widthMm;
  QImage page(width, int(std::lround(spec.heightMm * dotsPerMm)), QImage::Format_RGB32);
  // Painter units are dots; at 72 "dpi" a font's point size is its size in dots.
  page.setDotsPerMeterX(2835);
  page.setDotsPerMeterY(2835);
  page.fill(Qt::white);
  QPainter painter(&page);
  LabelPainter label(painter, spec, LabelCanvas{.unitsPerPt = dotsPerMm / millimetresToPoints(1), .wholeDots = true});
  // Rounded to whole dots so that the box the symbol is fitted into starts on a dot boundary.
  const double padding = std::round(kLabelPaddingMm * dotsPerMm);
  label.draw(QRectF(0, 0, page.width(), page.height()).adjusted(padding, padding, -padding, -padding), content);
  painter.end();
  // The label is drawn once and repeated; the copies share their pixels. Painting has ended before
  // the image is copied.
  return std::vector<QImage>(std::size_t(copies), page);
}

Task<QByteArray> LabelPrintService::generateLabel(LabelBarcodeType barcodeType, QString currencySymbol,
                                                  std::optional<QString> code, QString name, LabelSize size,
                                                  int copies, double price) {
  // The closure copies all arguments, so the work does not refer to this coroutine's parameters.
  co_return co_await runInBackground(
      [=] { return labelPdf(barcodeType, currencySymbol, code, name, size, copies, price); });
}

Task<QByteArray> LabelPrintService::generateA4StickerSheet(LabelBarcodeType barcodeType, QString currencySymbol,
                                                           std::vector<LabelSheetEntry> entries, LabelSize size) {
  // The entries are moved into the closure, which avoids copying the list and lets the closure own
  // it while the sheet is drawn.
  co_return co_await runInBackground([barcodeType, currencySymbol = std::move(currencySymbol),
                                      entries = std::move(entries),
                                      size] { return stickerSheetPdf(barcodeType, currencySymbol, entries, size); });
}

}  // namespace morvado
