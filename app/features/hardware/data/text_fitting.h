// Texts fitted to a width as they are drawn: broken into lines at word
// boundaries, or between two letters when a word alone is wider than the line,
// or cut with an ellipsis. Both measure the rendered text and never split a
// letter: a Devanagari conjunct or a Tamil letter with its pulli stays whole.
//
//   QStringList lines = wrapTextToWidth(name, font, cellWidth, &writer);
//   QString cut = elideTextToWidth(name, font, cellWidth, &writer);
#pragma once

#include <QFont>
#include <QPaintDevice>
#include <QString>
#include <QStringList>

namespace morvado {

// At least one line; an empty text gives one empty line.
QStringList wrapTextToWidth(const QString& text, const QFont& font, double width, const QPaintDevice* device);
QString elideTextToWidth(const QString& text, const QFont& font, double width, const QPaintDevice* device);
// The first `count` letters (grapheme clusters) of the text.
QString leftGraphemes(const QString& text, int count);
int graphemeCount(const QString& text);

}  // namespace morvado
