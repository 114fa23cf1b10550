// Rows of a roll-width PDF (receipt, kitchen ticket, demo receipt) stacked top
// to bottom across the usable width, measured as they are added so the one
// page can be exactly as long as its content.
//
//   QByteArray pdf = buildRollPdf(80, [&](PdfRollRows& rows) {
//     rows.paragraph("Anna's Kitchen", fonts.font(15.12, true), Qt::AlignHCenter);
//     rows.rule(0.6, 2, 2);
//   });
#pragma once

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QString>

#include <functional>
#include <vector>

namespace morvado {

// One cell of a row: a fixed width in points, or a share of what the fixed
// cells and the gaps leave.
struct PdfCell {
  QString text;
  double width = 0;
  double parts = 0;  // above 0: a share of the free width
  Qt::Alignment align = Qt::AlignLeft;
  bool wraps = false;  // else one line, cut with "…" when it does not fit
};

class PdfRollRows {
 public:
  PdfRollRows(const QPaintDevice* metrics, double width) : metrics_(metrics), width_(width) {}

  double width() const { return width_; }
  double height() const { return height_; }
  double textWidth(const QString& text, const QFont& font) const;

  // Wraps onto further lines when too long, at words or between letters.
  void paragraph(const QString& text, const QFont& font, Qt::Alignment align);
  void cells(std::vector<PdfCell> cells, const QFont& font, double gap);
  // The label at the left edge, the value at the right edge.
  void leftRight(const QString& label, const QString& value, const QFont& font);
  void rule(double thickness, double spaceAbove, double spaceBelow, double band = 0);
  void space(double points);
  void image(const QImage& picture, double height);

  void paint(QPainter& painter) const;

 private:
  double lineHeight(const QFont& font) const;
  void add(double height, std::function<void(QPainter&, double top)> draw);

  const QPaintDevice* metrics_;
  double width_;
  double height_ = 0;
  std::vector<std::function<void(QPainter&)>> painters_;
};

// Page as wide as the paper's printable dots, 2 pt margins, 10 pt of space
// after the rows; one page however long.
QByteArray buildRollPdf(int paperWidthMm, const std::function<void(PdfRollRows&)>& fill);
// The same page drawn straight onto white at `dpi`, as a PDF rasteriser draws
// that PDF: ceil(points × dpi / 72) pixels each way, rows measured alike.
QImage paintRollPage(int paperWidthMm, double dpi, const std::function<void(PdfRollRows&)>& fill);
// getPageWidth: the printable dots at 203 dpi in points.
double rollPdfPageWidth(int paperWidthMm);

}  // namespace morvado
