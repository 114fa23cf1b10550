// Widgets side by side at their own width, wrapping onto the next row when the
// row is full (filter chips, the table sheet's action buttons). Its height
// follows its width.
//
//   auto* row = new WrapRow(8, this);
//   row->addWidget(chip);
#pragma once

#include <QWidget>

#include <vector>

namespace morvado {

class WrapRow : public QWidget {
  Q_OBJECT

 public:
  explicit WrapRow(int spacing, QWidget* parent = nullptr);

  void addWidget(QWidget* widget);

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  // A child's text changed its size: place them again.
  bool event(QEvent* event) override;

 private:
  // Places the widgets (when `apply`) and gives the height they take at `width`.
  int arrange(int width, bool apply) const;

  int spacing_;
  std::vector<QWidget*> widgets_;
};

}  // namespace morvado
