/*
 * Builds a receipt as a growing byte string of ESC/POS commands and encoded text. The style
 * setters both append their command and record the setting in `style_`, so that a line or row the
 * code page cannot hold is drawn as a picture in the style the printer is in at that point. The
 * free functions below lay out plain text by counting graphemes, and `row` uses them to build its
 * columns.
 */
#include "features/hardware/data/esc_pos_text.h"

#include "features/hardware/data/esc_pos_code_page.h"
#include "features/hardware/data/text_fitting.h"

namespace morvado {

EscPosText& EscPosText::init() {
  // ESC @ puts the printer back to its defaults, so the recorded style goes back with it.
  style_ = {};
  bytes_ += escPosInit() + escPosCodePage();
  return *this;
}

// The bytes go out as given and `style_` is not updated, so a style change sent this way does not
// reach lines drawn as pictures.
EscPosText& EscPosText::command(const QByteArray& bytes) {
  bytes_ += bytes;
  return *this;
}

EscPosText& EscPosText::align(EscPosAlignment alignment) {
  style_.alignment = alignment;
  bytes_ += escPosAlign(alignment);
  return *this;
}

EscPosText& EscPosText::bold(bool on) {
  style_.bold = on;
  bytes_ += escPosBold(on);
  return *this;
}

EscPosText& EscPosText::textSize(char size) {
  // The high nibble holds the width and the low one the height, each stored as scale minus one:
  // 0x10 gives double width and normal height.
  style_.widthScale = ((size >> 4) & 7) + 1;
  style_.heightScale = (size & 7) + 1;
  bytes_ += escPosTextSize(size);
  return *this;
}

EscPosText& EscPosText::line(const QString& text) {
  if (const std::optional<QByteArray> encoded = encodeWpc1252(text)) {
    bytes_ += *encoded;
    bytes_ += kEscPosLineFeed;
  } else {
    bytes_ += rasterTextLine(text, style_, paperWidthPx_, charsPerLine_);
  }
  return *this;
}

EscPosText& EscPosText::rule(char character, int count) {
  bytes_ += QByteArray(count, character);
  bytes_ += kEscPosLineFeed;
  return *this;
}

EscPosText& EscPosText::row(const QStringList& texts, const std::vector<int>& widths) {
  const QString joined = joinColumns(texts, widths);
  // One cell that cannot be encoded turns the whole row into a single picture, which keeps its
  // columns on one printed line.
  if (encodeWpc1252(joined)) return line(joined);
  std::vector<EscPosRowCell> cells;
  for (qsizetype i = 0; i < texts.size() && i < qsizetype(widths.size()); ++i) {
    cells.push_back({.text = texts[i], .widthChars = widths[std::size_t(i)], .rightAligned = i > 0});
  }
  bytes_ += rasterTextRow(cells, style_, paperWidthPx_, charsPerLine_);
  return *this;
}

QString padRight(const QString& text, int width) {
  const int letters = graphemeCount(text);
  return letters >= width ? leftGraphemes(text, width) : text + QString(width - letters, QLatin1Char(' '));
}

QString padLeft(const QString& text, int width) {
  const int letters = graphemeCount(text);
  return letters >= width ? leftGraphemes(text, width) : QString(width - letters, QLatin1Char(' ')) + text;
}

// Surplus texts or widths are ignored: the shorter list sets the number of columns.
QString joinColumns(const QStringList& texts, const std::vector<int>& widths) {
  QString joined;
  for (qsizetype i = 0; i < texts.size() && i < qsizetype(widths.size()); ++i) {
    joined += i == 0 ? padRight(texts[i], widths[std::size_t(i)]) : padLeft(texts[i], widths[std::size_t(i)]);
  }
  return joined;
}

QStringList wordWrap(const QString& text, int width) {
  if (graphemeCount(text) <= width) return {text};
  QStringList lines;
  QString current;
  for (const QString& word : text.split(QLatin1Char(' '))) {
    const QString candidate = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
    // At width 9, "red apple pie" fills a line with "red apple", then "pie" would make 13, so the
    // full line is stored and "pie" starts the next.
    if (graphemeCount(candidate) > width) {
      if (!current.isEmpty()) lines << current;
      current = leftGraphemes(word, width);
    } else {
      current = candidate;
    }
  }
  if (!current.isEmpty()) lines << current;
  return lines;
}

QString currencySymbolForRawPrint(const QString& symbol) {
  return symbol == QStringLiteral("\u20B9") ? QStringLiteral("Rs") : symbol;
}

}  // namespace morvado
