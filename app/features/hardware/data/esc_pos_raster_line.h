// A line of a text job that the printer's character table cannot hold (Hindi,
// Tamil, emoji), drawn as the printer would print it and sent as a GS v 0
// image of the whole paper width: the same character cells, style and
// alignment as the text around it, so the receipt keeps its columns.
//
//   QByteArray image = rasterTextRow({{name, 20, false}, {"Rs80.00", 10, true}}, style, 576, 48);
#pragma once

#include "features/hardware/data/esc_pos_commands.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace morvado {

struct EscPosTextStyle {
  EscPosAlignment alignment = EscPosAlignment::left;
  bool bold = false;
  int widthScale = 1;
  int heightScale = 1;
};

struct EscPosRowCell {
  QString text;
  int widthChars = 0;
  bool rightAligned = false;
};

// Printed rows of text are 30 dots apart (the default line spacing).
inline constexpr int kEscPosLineDots = 30;

// The text over as many rows as it needs, broken at words (or between letters).
QByteArray rasterTextLine(const QString& text, const EscPosTextStyle& style, int paperWidthPx, int charsPerLine);
// Cells side by side at their character positions: the first wraps within its
// cell, the others stand on its first row, cut with "…" when wider than their cell.
QByteArray rasterTextRow(const std::vector<EscPosRowCell>& cells, const EscPosTextStyle& style, int paperWidthPx,
                         int charsPerLine);

}  // namespace morvado
