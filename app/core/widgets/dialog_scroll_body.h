// The body of a form dialog that scrolls up and down when the window is too
// short for it, and never sideways: the dialog is as wide as its widest row
// needs, as tall as the body where the window has the room, and it grows when
// the body does (a message shown under a field) instead of hiding its buttons
// below a scroll bar.
//
//   auto* content = new QWidget;
//   auto* form = new QFormLayout(content);
//   column->addWidget(new DialogScrollBody(content, this), 1);
#pragma once

#include <QScrollArea>

namespace morvado {

class DialogScrollBody : public QScrollArea {
 public:
  // Takes `content` over; `minimumWidth` is the narrowest the body is laid out.
  DialogScrollBody(QWidget* content, QWidget* dialog, int minimumWidth = 0);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The height the dialog may take: the main window under it, within the screen, less a margin.
  int roomForHeight() const;
  int bodyWidth() const;
  void growWindow();

  int minimumWidth_;
};

}  // namespace morvado
