// Raw ESC/POS text as it is built. Every job starts with `init()`: ESC @ and
// the WPC1252 character table (ESC t 16). Texts go out as that table's bytes;
// a line the table cannot hold (Hindi, Tamil) goes out as a picture of that
// line in the same style and character cells (esc_pos_raster_line.h). A text
// can never carry a command: control characters print as "?".
//
//   EscPosText out(paperMmToPixels(58), 32);
//   out.init().bold(true).line(shopName).bold(false).rule('-', 32);
//   out.row({name, "2", "Rs80.00"}, {20, 4, 8});
#pragma once

#include "features/hardware/data/esc_pos_commands.h"
#include "features/hardware/data/esc_pos_raster_line.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace morvado {

class EscPosText {
 public:
  EscPosText(int paperWidthPx, int charsPerLine) : paperWidthPx_(paperWidthPx), charsPerLine_(charsPerLine) {}

  EscPosText& init();  // ESC @, ESC t 16; normal style
  EscPosText& command(const QByteArray& bytes);
  EscPosText& align(EscPosAlignment alignment);
  EscPosText& bold(bool on);
  EscPosText& textSize(char size);  // GS ! n
  EscPosText& line(const QString& text);        // the text, then LF
  EscPosText& rule(char character, int count);  // the character `count` times, then LF
  // The first text left-aligned in its width, the others right-aligned in theirs.
  EscPosText& row(const QStringList& texts, const std::vector<int>& widths);

  const QByteArray& bytes() const { return bytes_; }

 private:
  QByteArray bytes_;
  int paperWidthPx_;
  int charsPerLine_;
  EscPosTextStyle style_;
};

// Filled with spaces to `width`, or cut to its first `width` letters.
QString padRight(const QString& text, int width);
QString padLeft(const QString& text, int width);
// The first text left-aligned in its width, the others right-aligned.
QString joinColumns(const QStringList& texts, const std::vector<int>& widths);
// Lines of at most `width` characters, broken at spaces; a word longer than a
// line keeps only its first `width` characters.
QStringList wordWrap(const QString& text, int width);

// "Rs" for the rupee sign, which no printer code page has; other symbols as they are.
QString currencySymbolForRawPrint(const QString& symbol);

}  // namespace morvado
