#include "features/hardware/data/esc_pos_commands.h"

#include <algorithm>

namespace morvado {

namespace {

constexpr char kEsc = 0x1B;
constexpr char kGs = 0x1D;

QByteArray sequence(std::initializer_list<char> bytes) { return QByteArray(bytes.begin(), qsizetype(bytes.size())); }

char countByte(int count) { return static_cast<char>(std::clamp(count, 0, 255)); }

}  // namespace

QByteArray escPosInit() { return sequence({kEsc, '@'}); }

QByteArray escPosCodePage(char table) { return sequence({kEsc, 't', table}); }

QByteArray escPosAlign(EscPosAlignment alignment) { return sequence({kEsc, 'a', static_cast<char>(alignment)}); }

QByteArray escPosBold(bool on) { return sequence({kEsc, 'E', on ? char(1) : char(0)}); }

QByteArray escPosTextSize(char size) { return sequence({kGs, '!', size}); }

QByteArray escPosFeedLines(int lines) { return sequence({kEsc, 'd', countByte(lines)}); }

QByteArray escPosDefaultLineSpacing() { return sequence({kEsc, '2'}); }

QByteArray escPosLineSpacing(int dots) { return sequence({kEsc, '3', countByte(dots)}); }

QByteArray buildReceiptCutSequence(int feedLines, bool autoCut) {
  if (!autoCut) return {};
  // GS V 49 is the bare partial cut and takes no count: the count would print as text.
  return escPosFeedLines(feedLines) + sequence({kGs, 'V', 66, 0});
}

}  // namespace morvado
