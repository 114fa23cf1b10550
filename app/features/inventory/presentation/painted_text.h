// Text and boxes drawn by the catalogue screens' painters, measured as the
// labels and layouts they stand for measure them.
//
// fittedText: a text for a width it may not fit, whole when its measured
// advance fits (an elision of a text that fits by a fraction of a pixel would
// cut it), else cut with an ellipsis. Draw it with Qt::TextDontClip, so the
// fraction is not clipped either.
//
//   painter->drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, fittedText(metrics, name, box.width()));
//
// labelSize: the room a one-line label of the text asks for.
// sharedHeights: two boxes stacked in a height beyond their own, given the
// room as a box layout gives it: as evenly as their heights allow, an odd
// pixel to the first.
// styledRadius: a corner radius as a style sheet draws it, square corners
// when it passes half the box's height.
#pragma once

#include <QFontMetrics>
#include <QRect>
#include <QSize>
#include <QString>

#include <algorithm>
#include <utility>

namespace morvado {

inline QString fittedText(const QFontMetrics& metrics, const QString& text, int width) {
  return metrics.horizontalAdvance(text) <= width ? text : metrics.elidedText(text, Qt::ElideRight, width);
}

inline QSize labelSize(const QFontMetrics& metrics, const QString& text) {
  return metrics.boundingRect(QRect(0, 0, 2000, 2000), Qt::AlignLeft | Qt::AlignTop, text).size();
}

inline std::pair<int, int> sharedHeights(int total, int first, int second) {
  if (total <= first + second) return {first, second};
  const int larger = total - total / 2;
  if (first > larger) return {first, total - first};
  if (second > larger) return {total - second, second};
  return {larger, total / 2};
}

inline qreal styledRadius(qreal radius, int height) { return 2 * radius <= height ? radius : 0.0; }

}  // namespace morvado
