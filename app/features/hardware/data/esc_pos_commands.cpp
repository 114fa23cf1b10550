/*
 * Builds each command with an explicit length, so a zero byte inside it is kept; the functions
 * hold no state, and callers join the results in sending order.
 */
#include "features/hardware/data/esc_pos_commands.h"

#include <algorithm>

namespace morvado {

namespace {

QByteArray sequence(std::initializer_list<char> bytes) { return QByteArray(bytes.begin(), qsizetype(bytes.size())); }

// A count is a single byte in the command, so 300 becomes 255 instead of wrapping to 44, and a
// negative count becomes 0.
char countByte(int count) { return static_cast<char>(std::clamp(count, 0, 255)); }

}  // namespace

QByteArray escPosInit() { return sequence({kEscPosEscape, '@'}); }

QByteArray escPosCodePage(char table) { return sequence({kEscPosEscape, 't', table}); }

QByteArray escPosAlign(EscPosAlignment alignment) { return sequence({kEscPosEscape, 'a', static_cast<char>(alignment)}); }

QByteArray escPosBold(bool on) { return sequence({kEscPosEscape, 'E', on ? char(1) : char(0)}); }

QByteArray escPosTextSize(char size) { return sequence({kEscPosGroup, '!', size}); }

QByteArray escPosFeedLines(int lines) { return sequence({kEscPosEscape, 'd', countByte(lines)}); }

QByteArray escPosDefaultLineSpacing() { return sequence({kEscPosEscape, '2'}); }

QByteArray escPosLineSpacing(int dots) { return sequence({kEscPosEscape, '3', countByte(dots)}); }

// With 5 lines the bytes are 1B 64 05 1D 56 42 00.
QByteArray buildReceiptCutSequence(int feedLines, bool autoCut) {
  if (!autoCut) return {};
  // GS V 49 is the bare partial cut and takes no count: the count would print as text.
  return escPosFeedLines(feedLines) + sequence({kEscPosGroup, 'V', 66, 0});
}

}  // namespace morvado
