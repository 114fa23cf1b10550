#include "core/utils/outside_text.h"

#include <algorithm>

namespace morvado {

namespace {

bool isDirectionControl(char16_t ch) { return (ch >= 0x202A && ch <= 0x202E) || (ch >= 0x2066 && ch <= 0x2069); }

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
    } else if (QChar::category(ch) == QChar::Other_Control || isDirectionControl(ch)) {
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
