/*
 * Encodes text one UTF-16 unit to one byte, and gives up on the whole text at the first unit the
 * table lacks, so a caller never gets a partial line.
 */
#include "features/hardware/data/esc_pos_code_page.h"

#include <array>

namespace morvado {

namespace {

constexpr char kReplacement = '?';

// Bytes 0x80 to 0x9F of WPC1252; 0 where the table has no character.
constexpr std::array<char16_t, 32> kHighControls{
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

std::optional<char> byteOf(char16_t unit) {
  // Must come before the table search: unit 0 would otherwise match one of the table's empty
  // entries.
  if (unit < 0x20 || unit == 0x7F || (unit >= 0x80 && unit < 0xA0)) return kReplacement;
  if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return static_cast<char>(unit);
  for (std::size_t i = 0; i < kHighControls.size(); ++i) {
    // The index gives the byte: the euro sign at index 0 becomes 0x80, U+2122 at index 25 becomes
    // 0x99.
    if (kHighControls[i] == unit) return static_cast<char>(0x80 + i);
  }
  return std::nullopt;
}

}  // namespace

std::optional<QByteArray> encodeWpc1252(const QString& text) {
  QByteArray bytes(text.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const std::optional<char> byte = byteOf(text[i].unicode());
    if (!byte) return std::nullopt;
    bytes[i] = *byte;
  }
  return bytes;
}

}  // namespace morvado
