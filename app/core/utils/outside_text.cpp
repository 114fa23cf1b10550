#include "core/utils/outside_text.h"

#include <algorithm>

namespace morvado {

namespace {

bool isDirectionControl(char16_t ch) { return (ch >= 0x202A && ch <= 0x202E) || (ch >= 0x2066 && ch <= 0x2069); }

// Marks that set a direction (LRM, RLM, ALM) and characters that draw nothing (the zero-width space, the word
// joiner, the byte-order mark) hide or turn what a person reads. ZWJ and ZWNJ stay: Devanagari and Tamil shape
// their letters with them.
bool isInvisibleMark(char16_t ch) {
  return ch == 0x200B || ch == 0x200E || ch == 0x200F || ch == 0x061C || ch == 0x2060 || ch == 0xFEFF;
}

bool isLineBreak(char16_t ch) { return ch == u'\n' || ch == u'\r' || ch == 0x2028 || ch == 0x2029; }

}  // namespace

QString outsideText(QStringView text, qsizetype maxLength, OutsideLines lines) {
  QString kept;
  kept.reserve(std::min(text.size(), maxLength + 1));
  for (qsizetype i = 0; i < text.size() && kept.size() <= maxLength; ++i) {
    const char16_t ch = text[i].unicode();
    QChar next;
    if (isLineBreak(ch)) {
      if (ch == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;  // CR LF is one break
      next = lines == OutsideLines::kept ? u'\n' : u' ';
    } else if (ch == u'\t') {
      next = u' ';
    } else if (QChar::category(ch) == QChar::Other_Control || isDirectionControl(ch) || isInvisibleMark(ch)) {
      continue;
    } else {
      next = QChar(ch);
    }
    if (kept.isEmpty() && next.isSpace()) continue;
    kept += next;
  }
  if (kept.size() > maxLength) {
    kept.truncate(maxLength > 0 && kept.at(maxLength - 1).isHighSurrogate() ? maxLength - 1 : maxLength);
  }
  while (!kept.isEmpty() && kept.back().isSpace()) kept.chop(1);
  return kept;
}

}  // namespace morvado
