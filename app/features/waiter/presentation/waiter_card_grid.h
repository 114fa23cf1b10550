// Cards in as many equal columns as fit, each column at most `maxColumnWidth`
// wide, with the given gap and width-to-height ratio. Goes inside a scroll
// area; its height follows its width.
#pragma once

#include <QWidget>

#include <vector>

namespace morvado {

class WaiterCardGrid : public QWidget {
  Q_OBJECT

 public:
  WaiterCardGrid(int maxColumnWidth, int gap, double aspectRatio, QWidget* parent = nullptr);

  // The grid takes the cards over; earlier ones are deleted.
  void setCards(std::vector<QWidget*> cards);
  const std::vector<QWidget*>& cards() const { return cards_; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  int columnsFor(int width) const;
  void place();

  int maxColumnWidth_;
  int gap_;
  double aspectRatio_;
  std::vector<QWidget*> cards_;
};

}  // namespace morvado
