/*
 * Stacks rows by measuring first and drawing later: each row call adds its height to a running
 * total and, unless it is plain space, stores a closure that knows its own top offset. RollPage
 * runs the caller's fill once against a 72 dpi PDF writer, so the content's length is known before
 * a painter opens the page. The PDF and the image both take their page size and painting from that
 * object, which keeps their line breaks and positions alike. Lengths are in points.
 */
#include "features/hardware/data/pdf_roll_rows.h"

#include "features/hardware/data/paper_geometry.h"
#include "features/hardware/data/text_fitting.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>

namespace morvado {

namespace {

constexpr double kRollMargin = 2;
constexpr double kSpaceAfterRows = 10;
// Height of a text box that must not clip downwards; the text is top-aligned, so the extra height
// does not move it.
constexpr double kUnbounded = 1e7;

// TextSingleLine turns line breaks into spaces, so a text cannot spill onto a line that was not
// measured.
int textFlags(Qt::Alignment align) { return int(align | Qt::AlignTop) | Qt::TextSingleLine; }

}  // namespace

double PdfRollRows::lineHeight(const QFont& font) const { return QFontMetricsF(font, metrics_).height(); }

double PdfRollRows::textWidth(const QString& text, const QFont& font) const {
  return QFontMetricsF(font, metrics_).horizontalAdvance(text);
}

// The offset is copied before the total grows, so later rows do not shift this one: after a first
// row of 12 pt, the second keeps top 12.
void PdfRollRows::add(double height, std::function<void(QPainter&, double top)> draw) {
  const double top = height_;
  painters_.push_back([draw = std::move(draw), top](QPainter& painter) { draw(painter, top); });
  height_ += height;
}

void PdfRollRows::paragraph(const QString& text, const QFont& font, Qt::Alignment align) {
  cells({{.text = text, .parts = 1, .align = align, .wraps = true}}, font, 0);
}

void PdfRollRows::cells(std::vector<PdfCell> cells, const QFont& font, double gap) {
  double fixed = gap * double(cells.empty() ? 0 : cells.size() - 1);
  double parts = 0;
  for (const PdfCell& cell : cells) {
    fixed += cell.parts > 0 ? 0 : cell.width;
    parts += cell.parts;
  }
  // Fixed cells wider than the row leave the sharing cells at width 0, not below it.
  const double free = std::max(0.0, width_ - fixed);
  const double lineHeight = this->lineHeight(font);
  // Each cell as the lines it prints: wrapped, or one line cut with "…"; never a letter cut in two.
  std::vector<QStringList> lines;
  // Starting at 1 gives a row without cells the height of one line.
  std::size_t rows = 1;
  for (PdfCell& cell : cells) {
    if (cell.parts > 0) cell.width = free * cell.parts / parts;
    if (cell.wraps) {
      lines.push_back(wrapTextToWidth(cell.text, font, cell.width, metrics_));
    } else if (textWidth(cell.text, font) > cell.width) {
      lines.push_back({elideTextToWidth(cell.text, font, cell.width, metrics_)});
    } else {
      lines.push_back({cell.text});
    }
    rows = std::max(rows, std::size_t(lines.back().size()));
  }
  // The cell with the most lines sets the row's height; shorter cells stay at the top.
  add(double(rows) * lineHeight, [cells = std::move(cells), lines = std::move(lines), font, gap, lineHeight](
                                     QPainter& painter, double top) {
    painter.setFont(font);
    double left = 0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      for (qsizetype row = 0; row < lines[i].size(); ++row) {
        const QRectF box(left, top + double(row) * lineHeight, cells[i].width, lineHeight);
        painter.drawText(box, textFlags(cells[i].align), lines[i][row]);
      }
      left += cells[i].width + gap;
    }
  });
}

// Neither text is wrapped, cut or measured against the other, so callers must pass a pair that
// fits on one line.
void PdfRollRows::leftRight(const QString& label, const QString& value, const QFont& font) {
  add(lineHeight(font), [label, value, font, width = width_](QPainter& painter, double top) {
    painter.setFont(font);
    const QRectF line(0, top, width, kUnbounded);
    painter.drawText(line, textFlags(Qt::AlignLeft), label);
    painter.drawText(line, textFlags(Qt::AlignRight), value);
  });
}

void PdfRollRows::rule(double thickness, double spaceAbove, double spaceBelow, double band) {
  const double bandHeight = std::max(band, thickness);
  add(spaceAbove + bandHeight + spaceBelow, [=, width = width_](QPainter& painter, double top) {
    const double y = top + spaceAbove + (bandHeight - thickness) / 2;
    painter.fillRect(QRectF(0, y, width, thickness), Qt::black);
  });
}

void PdfRollRows::space(double points) { height_ += points; }

// The picture is fitted into the width and `height`, yet the row takes the full `height`: 400 ×
// 100 in a 200 × 80 box is drawn 200 × 50 and leaves 30 free below.
void PdfRollRows::image(const QImage& picture, double height) {
  const QSizeF size = QSizeF(picture.size()).scaled(QSizeF(width_, height), Qt::KeepAspectRatio);
  add(height, [picture, size, width = width_](QPainter& painter, double top) {
    painter.drawImage(QRectF((width - size.width()) / 2, top, size.width(), size.height()), picture);
  });
}

void PdfRollRows::paint(QPainter& painter) const {
  for (const auto& draw : painters_) draw(painter);
}

double rollPdfPageWidth(int paperWidthMm) { return paperMmToPixels(paperWidthMm) * 72 / kReceiptPrinterDpi; }

namespace {

// The rows measured as the PDF writer measures them, so the page comes out the same wherever it is drawn.
class RollPage {
 public:
  // Resolution and margins are set before fill runs, because the rows take their font metrics from
  // this writer as they are added.
  RollPage(int paperWidthMm, const std::function<void(PdfRollRows&)>& fill)
      : pageWidth_(rollPdfPageWidth(paperWidthMm)), buffer_(&bytes_) {
    buffer_.open(QIODevice::WriteOnly);
    writer_.setResolution(72);  // painter units are points
    writer_.setPageMargins(QMarginsF(0, 0, 0, 0));
    fill(rows_);
  }

  QPdfWriter& writer() { return writer_; }
  QByteArray& bytes() { return bytes_; }
  const PdfRollRows& rows() const { return rows_; }
  // Valid once the rows are in, as the length comes from their total. ExactMatch stops Qt from
  // swapping in a standard size that is close.
  QPageSize pageSize() const {
    const QSizeF size(pageWidth_, kRollMargin + rows_.height() + kSpaceAfterRows + kRollMargin);
    return QPageSize(size, QPageSize::Point, QString(), QPageSize::ExactMatch);
  }

  void paint(QPainter& painter) const {
    painter.setPen(Qt::black);
    painter.translate(kRollMargin, kRollMargin);
    rows_.paint(painter);
  }

 private:
  // Declaration order matters: the writer uses the buffer, the buffer the bytes, and the rows the
  // writer and the page width, so each must be built before its user and destroyed after it.
  double pageWidth_;
  QByteArray bytes_;
  QBuffer buffer_;
  QPdfWriter writer_{&buffer_};
  PdfRollRows rows_{&writer_, pageWidth_ - 2 * kRollMargin};
};

}  // namespace

QByteArray buildRollPdf(int paperWidthMm, const std::function<void(PdfRollRows&)>& fill) {
  RollPage page(paperWidthMm, fill);
  // The page size has to be set before the painter begins, since that starts the page.
  page.writer().setPageSize(page.pageSize());
  QPainter painter(&page.writer());
  page.paint(painter);
  // Ending the painter finishes the document; until then the bytes are incomplete.
  painter.end();
  return page.bytes();
}

QImage paintRollPage(int paperWidthMm, double dpi, const std::function<void(PdfRollRows&)>& fill) {
  // Here the writer serves for measuring only; the rows are painted on the image.
  RollPage page(paperWidthMm, fill);
  // The page as the PDF holds it: whole points.
  const QSizeF points = QPageLayout(page.pageSize(), QPageLayout::Portrait, QMarginsF()).fullRectPoints().size();
  QImage image(int(std::ceil(points.width() * dpi / 72)), int(std::ceil(points.height() * dpi / 72)),
               QImage::Format_RGB32);
  // Fonts in points turn into as many units; the painter's scale makes the units dots.
  constexpr double kDotsPerMeterAt72Dpi = 72 / 0.0254;
  image.setDotsPerMeterX(int(std::lround(kDotsPerMeterAt72Dpi)));
  image.setDotsPerMeterY(int(std::lround(kDotsPerMeterAt72Dpi)));
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
  // The page fills the whole pixels, as the rasteriser stretches it to them.
  painter.scale(image.width() / points.width(), image.height() / points.height());
  page.paint(painter);
  painter.end();
  return image;
}

}  // namespace morvado
