// Cards in rows of equal tiles, as many to a row as fit at most `maxTileWidth`
// wide, each tile's width `aspect` times its height. Put it in a scroll area
// that resizes its widget; its height follows its width.
//
//   auto* grid = new CardGrid({.maxTileWidth = 220, .aspect = 1.05, .spacing = 12, .margin = 16}, this);
//   grid->setCards(cards);   // takes them over; the ones before are deleted
#pragma once

#include <QWidget>

#include <vector>

namespace morvado {

struct CardGridShape {
  int maxTileWidth = 220;
  double aspect = 1.0;  // width / height
  int spacing = 12;
  int margin = 16;
};

class CardGrid : public QWidget {
  Q_OBJECT

 public:
  explicit CardGrid(CardGridShape shape, QWidget* parent = nullptr);

  void setCards(std::vector<QWidget*> cards);
  const std::vector<QWidget*>& cards() const { return cards_; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Tiles {
    int columns = 1;
    int width = 0;
    int height = 0;
  };
  Tiles tilesFor(int width) const;
  void place();

  CardGridShape shape_;
  std::vector<QWidget*> cards_;
};

}  // namespace morvado
