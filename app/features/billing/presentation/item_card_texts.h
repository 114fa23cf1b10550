// The item cards' texts laid out once and kept: a sale redraws the cards it
// sold from, and measuring and shaping a card's name and price again cost
// more than drawing the rest of the card. Each text is kept for the font and
// width it was laid out in; a new font or card width starts afresh, and no
// kind keeps more than kMostTexts.
//
//   const ItemCardTexts::Name& name = texts.name(item.name, font, width);
//   painter->drawStaticText(box.topLeft(), name.first);
#pragma once

#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QString>

namespace morvado {

class ItemCardTexts {
 public:
  static constexpr qsizetype kMostTexts = 4096;

  // Two lines at most, broken at a space where one fits; the second cut with an ellipsis.
  struct Name {
    QStaticText first;
    QStaticText second;  // empty when the name fits one line
  };
  // The card's bold font, smaller until the text fits (down to `smallestPixels`), cut only past that.
  struct Price {
    QFont font;
    QStaticText text;
  };
  struct Line {
    QStaticText text;
    int advance = 0;  // of the whole text, before any cut
  };

  const Name& name(const QString& text, const QFont& font, int width);
  const Price& price(const QString& text, const QFont& cardFont, int width, int smallestPixels);
  // One line cut with an ellipsis to `width`, with the whole text's width.
  const Line& line(const QString& text, const QFont& font, int width);

 private:
  template <class T>
  struct Kind {
    QFont font;
    int width = -1;
    QHash<QString, T> texts;
    // The texts of this font and width; forgets the others.
    QHash<QString, T>& at(const QFont& wanted, int wantedWidth);
  };

  Kind<Name> names_;
  Kind<Price> prices_;
  Kind<Line> lines_;
};

}  // namespace morvado
