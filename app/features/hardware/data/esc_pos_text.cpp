#include "features/hardware/data/esc_pos_text.h"

#include "features/hardware/data/esc_pos_commands.h"

namespace morvado {

namespace {

constexpr char kReplacement = '?';

char printableByte(char16_t unit) {
  const auto byte = static_cast<unsigned char>(unit & 0xFF);
  return byte < 0x20 || byte == 0x7F ? kReplacement : static_cast<char>(byte);
}

}  // namespace

EscPosText& EscPosText::command(const QByteArray& bytes) {
  bytes_ += bytes;
  return *this;
}

EscPosText& EscPosText::text(const QString& text) {
  bytes_ += printableBytes(text);
  return *this;
}

EscPosText& EscPosText::line(const QString& text) {
  bytes_ += printableBytes(text);
  bytes_ += kEscPosLineFeed;
  return *this;
}

EscPosText& EscPosText::rule(char character, int count) {
  bytes_ += QByteArray(count, character);
  bytes_ += kEscPosLineFeed;
  return *this;
}

QByteArray printableBytes(const QString& text) {
  QByteArray bytes(text.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < text.size(); ++i) bytes[i] = printableByte(text[i].unicode());
  return bytes;
}

QString padRight(const QString& text, int width) {
  return text.size() >= width ? text.left(width) : text.leftJustified(width, QLatin1Char(' '));
}

QString padLeft(const QString& text, int width) {
  return text.size() >= width ? text.left(width) : text.rightJustified(width, QLatin1Char(' '));
}

QString joinColumns(const QStringList& texts, const std::vector<int>& widths) {
  QString joined;
  for (qsizetype i = 0; i < texts.size() && i < qsizetype(widths.size()); ++i) {
    joined += i == 0 ? padRight(texts[i], widths[i]) : padLeft(texts[i], widths[i]);
  }
  return joined;
}

QStringList wordWrap(const QString& text, int width) {
  if (text.size() <= width) return {text};
  QStringList lines;
  QString current;
  for (const QString& word : text.split(QLatin1Char(' '))) {
    const QString candidate = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
    if (candidate.size() > width) {
      if (!current.isEmpty()) lines << current;
      current = word.left(width);
    } else {
      current = candidate;
    }
  }
  if (!current.isEmpty()) lines << current;
  return lines;
}

QString currencySymbolForRawPrint(const QString& symbol) {
  return symbol == QStringLiteral("\u20B9") ? QStringLiteral("Rs") : symbol;
}

}  // namespace morvado
