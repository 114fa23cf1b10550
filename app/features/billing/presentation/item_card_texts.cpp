/*
 * Measures, breaks or shrinks card texts to a width and keeps the prepared results by text. Each
 * lookup first passes through Kind::at, which empties the store if the font or width differs, and
 * lays out the text only when it is not found there. The returned references point into a hash, so
 * use one before the next call of its kind.
 */
#include "features/billing/presentation/item_card_texts.h"

#include <QFontInfo>
#include <QFontMetrics>

namespace morvado {

namespace {

QStaticText laidOut(const QString& text, const QFont& font) {
  QStaticText laid(text);
  laid.setTextFormat(Qt::PlainText);
  laid.setPerformanceHint(QStaticText::AggressiveCaching);
  laid.prepare(QTransform(), font);
  return laid;
}

// elidedText's answer for a text whose width is measured already: one narrower than `width` stays whole, so it is
// not laid out again (a text of variants split by U+009C is left to elidedText, which picks one).
QString elided(const QFontMetrics& metrics, const QString& text, int advance, int width) {
  if (advance < width && !text.contains(QChar(0x9C))) return text;
  return metrics.elidedText(text, Qt::ElideRight, width);
}

}  // namespace

// A full store is emptied whole, so the texts still on screen are laid out again as they are asked
// for.
template <class T>
QHash<QString, T>& ItemCardTexts::Kind<T>::at(const QFont& wanted, int wantedWidth) {
  if (wantedWidth != width || wanted != font || texts.size() >= kMostTexts) {
    font = wanted;
    width = wantedWidth;
    texts.clear();
  }
  return texts;
}

const ItemCardTexts::Name& ItemCardTexts::name(const QString& text, const QFont& font, int width) {
  QHash<QString, Name>& kept = names_.at(font, width);
  if (const auto found = kept.constFind(text); found != kept.constEnd()) return *found;
  const QFontMetrics metrics(font);
  qsizetype cut = text.size();
  while (cut > 0 && metrics.horizontalAdvance(text.left(cut)) > width) --cut;
  Name laid;
  if (cut == text.size()) {
    laid.first = laidOut(text, font);
  } else {
    // If 14 characters of "Masala Dosa Special" fit, the last space among them is at 11: "Masala
    // Dosa" goes first and "Special" second. Without a space the word itself is split at the cut.
    const qsizetype space = text.left(cut).lastIndexOf(QLatin1Char(' '));
    if (space > 0) cut = space;
    laid.first = laidOut(text.left(cut), font);
    laid.second = laidOut(metrics.elidedText(text.mid(cut).trimmed(), Qt::ElideRight, width), font);
  }
  return *kept.insert(text, std::move(laid));
}

// The smallest size is not part of what a kept price is matched on, so pass the same one for a
// given font and width.
const ItemCardTexts::Price& ItemCardTexts::price(const QString& text, const QFont& cardFont, int width,
                                                 int smallestPixels) {
  QHash<QString, Price>& kept = prices_.at(cardFont, width);
  if (const auto found = kept.constFind(text); found != kept.constEnd()) return *found;
  QFont font = cardFont;
  font.setBold(true);
  // A font set in points has no pixel size of its own; QFontInfo gives the resolved one to count
  // down from.
  int pixels = QFontInfo(font).pixelSize();
  font.setPixelSize(pixels);
  // The unit belongs to the price: smaller type first, a cut only past the smallest.
  int advance = QFontMetrics(font).horizontalAdvance(text);
  while (pixels > smallestPixels && advance > width) {
    font.setPixelSize(--pixels);
    advance = QFontMetrics(font).horizontalAdvance(text);
  }
  Price laid{.font = font, .text = laidOut(elided(QFontMetrics(font), text, advance, width), font)};
  return *kept.insert(text, std::move(laid));
}

const ItemCardTexts::Line& ItemCardTexts::line(const QString& text, const QFont& font, int width) {
  QHash<QString, Line>& kept = lines_.at(font, width);
  if (const auto found = kept.constFind(text); found != kept.constEnd()) return *found;
  const QFontMetrics metrics(font);
  const int advance = metrics.horizontalAdvance(text);
  Line laid{.text = laidOut(elided(metrics, text, advance, width), font), .advance = advance};
  return *kept.insert(text, std::move(laid));
}

}  // namespace morvado
