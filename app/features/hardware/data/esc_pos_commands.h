// The ESC/POS command sequences the register sends, as bytes.
//
//   QByteArray job = escPosInit() + escPosCodePage() + escPosAlign(EscPosAlignment::centre) + ...
//                  + buildReceiptCutSequence(5);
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

// The character table every text job selects: WPC1252 (ESC t 16), Western
// European with the euro sign, so text bytes mean the same on every printer.
inline constexpr char kEscPosWpc1252 = 16;

QByteArray escPosInit();                                  // ESC @
QByteArray escPosCodePage(char table = kEscPosWpc1252);   // ESC t n
QByteArray escPosAlign(EscPosAlignment alignment);        // ESC a n
QByteArray escPosBold(bool on);                           // ESC E n
QByteArray escPosTextSize(char size);                     // GS ! n: 0 normal, 16 double width, 17 double both
QByteArray escPosFeedLines(int lines);                    // ESC d n
QByteArray escPosDefaultLineSpacing();                    // ESC 2
QByteArray escPosLineSpacing(int dots);                   // ESC 3 n

// What ends a receipt, ticket or raster job: feed `feedLines` lines (ESC d n),
// then feed to the cutter and cut (GS V 66 0, whose count is in dots, so it
// carries none of the lines); nothing at all without auto-cut.
QByteArray buildReceiptCutSequence(int feedLines, bool autoCut = true);

}  // namespace morvado
