// What the two spreadsheet writers share about the text they put in a sheet:
//   xlsxColumnLetters(0) == "A"; xlsxColumnLetters(26) == "AA"
//   withoutXmlControlCharacters("a\x01b") == "ab"   (tab, line feed and carriage return stay)
#pragma once

#include <QString>

namespace morvado {

QString xlsxColumnLetters(int column);
// XML 1.0 has no place for most control characters: they are left out.
QString withoutXmlControlCharacters(const QString& text);
// False for the characters withoutXmlControlCharacters leaves out.
inline bool isXmlTextCharacter(QChar ch) { return ch.unicode() >= 0x20 || ch == u'\t' || ch == u'\n' || ch == u'\r'; }

}  // namespace morvado
