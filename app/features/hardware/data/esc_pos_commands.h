// The ESC/POS command sequences the register sends, as bytes.
//
//   QByteArray job = escPosInit() + escPosAlign(EscPosAlignment::centre) + ... + buildReceiptCutSequence(5);
#pragma once

#include <QByteArray>

namespace morvado {

enum class EscPosAlignment : char { left = 0, centre = 1 };

inline constexpr char kEscPosEscape = 0x1B;    // ESC: starts most commands
inline constexpr char kEscPosGroup = 0x1D;     // GS: starts the size, cut and image commands
inline constexpr char kEscPosLineFeed = '\n';

// Sizes for escPosTextSize.
inline constexpr char kEscPosNormalSize = 0;
inline constexpr char kEscPosDoubleWidth = 16;
inline constexpr char kEscPosDoubleSize = 17;

QByteArray escPosInit();                                  // ESC @
QByteArray escPosAlign(EscPosAlignment alignment);        // ESC a n
QByteArray escPosBold(bool on);                           // ESC E n
QByteArray escPosTextSize(char size);                     // GS ! n: 0 normal, 16 double width, 17 double both
QByteArray escPosFeedLines(int lines);                    // ESC d n
QByteArray escPosDefaultLineSpacing();                    // ESC 2
QByteArray escPosLineSpacing(int dots);                   // ESC 3 n

// What ends a receipt, ticket or raster job: feed `feedLines` lines and cut
// (GS V 66 n, the cut that takes a feed count); nothing at all without auto-cut.
QByteArray buildReceiptCutSequence(int feedLines, bool autoCut = true);

}  // namespace morvado
