/*
 * Names sheet columns and filters text for XML.
 */
#include "core/utils/xlsx_text.h"

namespace morvado {

// The letters have no zero digit, hence n - 1: column 27 starts at n = 28, gives B, then A: "AB".
QString xlsxColumnLetters(int column) {
  QString letters;
  for (int n = column + 1; n > 0; n = (n - 1) / 26) letters.prepend(QChar(u'A' + static_cast<char16_t>((n - 1) % 26)));
  return letters;
}

QString withoutXmlControlCharacters(const QString& text) {
  QString safe;
  safe.reserve(text.size());
  for (const QChar ch : text) {
    if (isXmlTextCharacter(ch)) safe += ch;
  }
  return safe;
}

}  // namespace morvado
