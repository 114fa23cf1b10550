/*
 * Measures and cuts text with Qt's layout and boundary tools rather than by counting code units.
 * Wrapping and eliding work to a drawn width in the metrics of the given device, while the
 * grapheme helpers count letters without a font.
 */
#include "features/hardware/data/text_fitting.h"

#include <QFontMetricsF>
#include <QTextBoundaryFinder>
#include <QTextLayout>

namespace morvado {

QStringList wrapTextToWidth(const QString& text, const QFont& font, double width, const QPaintDevice* device) {
  QTextLayout layout(text, font, const_cast<QPaintDevice*>(device));
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.setCacheEnabled(true);
  QStringList lines;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    // The width must be set before the line's start and length are read, since it decides how much
    // text the line takes and where the next one begins.
    line.setLineWidth(width);
    QString piece = text.mid(line.textStart(), line.textLength());
    while (piece.endsWith(QLatin1Char(' '))) piece.chop(1);
    lines << piece;
  }
  layout.endLayout();
  // Callers can rely on a first line being there.
  if (lines.isEmpty()) lines << QString();
  return lines;
}

QString elideTextToWidth(const QString& text, const QFont& font, double width, const QPaintDevice* device) {
  return QFontMetricsF(font, const_cast<QPaintDevice*>(device)).elidedText(text, Qt::ElideRight, width);
}

QString leftGraphemes(const QString& text, int count) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  int seen = 0;
  while (seen < count && finder.toNextBoundary() != -1) ++seen;
  // Running out of boundaries means the text has fewer letters than asked for, so it is returned
  // whole. A count of zero or less gives an empty text.
  return seen < count ? text : text.left(finder.position());
}

int graphemeCount(const QString& text) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  int count = 0;
  while (finder.toNextBoundary() != -1) ++count;
  return count;
}

}  // namespace morvado
