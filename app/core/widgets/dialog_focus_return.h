// When a dialog closes, the keyboard focus goes back to where it was when the
// dialog opened: that widget's window is activated again and the widget takes
// the focus. Without it a desktop may leave no window focused once the dialog
// is gone, and the register's keys (F1, F9, a scanner's Enter) reach nothing
// until something is clicked.
//
//   new DialogFocusReturn(this);   // once, by the app's root: it watches every dialog
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace morvado {

class DialogFocusReturn : public QObject {
 public:
  explicit DialogFocusReturn(QObject* owner);
  ~DialogFocusReturn() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void giveFocusBack(QPointer<QWidget> to, QPointer<QWidget> window);

  // Each open dialog's widget to go back to, and the window it opened over.
  struct Return {
    QPointer<QWidget> focus;
    QPointer<QWidget> window;
  };
  QHash<const QWidget*, Return> returns_;
};

}  // namespace morvado
