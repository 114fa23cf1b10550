// Raw ESC/POS text as it is built: commands go in as their bytes, texts one
// byte per UTF-16 code unit (its low 8 bits; no code-page command is sent, so
// Latin-1 prints as itself). A text can never carry a command: any code unit
// whose low byte is a control byte (ESC, GS, LF, NUL, …; also from characters
// such as U+091B or a surrogate half) goes out as "?".
//
//   EscPosText out;
//   out.command(escPosBold(true)).line(shopName).command(escPosBold(false)).rule('-', 32);
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace morvado {

class EscPosText {
 public:
  EscPosText& command(const QByteArray& bytes);
  EscPosText& text(const QString& text);
  EscPosText& line(const QString& text);         // the text, then LF
  EscPosText& rule(char character, int count);   // the character `count` times, then LF

  const QByteArray& bytes() const { return bytes_; }

 private:
  QByteArray bytes_;
};

// The bytes a text prints as, with control bytes made harmless.
QByteArray printableBytes(const QString& text);

// Filled with spaces to `width`, or cut to its first `width` characters.
QString padRight(const QString& text, int width);
QString padLeft(const QString& text, int width);
// The first text left-aligned in its width, the others right-aligned.
QString joinColumns(const QStringList& texts, const std::vector<int>& widths);
// Lines of at most `width` characters, broken at spaces; a word longer than a
// line keeps only its first `width` characters.
QStringList wordWrap(const QString& text, int width);

// "Rs" for the rupee sign, which no printer code page has; other symbols as they are.
QString currencySymbolForRawPrint(const QString& symbol);

}  // namespace morvado
