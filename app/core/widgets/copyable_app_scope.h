// Makes the text of every label inside a widget selectable with the mouse,
// with the platform's copy menu. Labels on a button, on a widget showing the
// pointing hand or inside a widget with the property "clickable" set to true
// are left alone, so a click on their text still reaches the button, chip or
// tile they belong to.
//
//   new CopyableAppScope(pageRoot);   // owned by pageRoot
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace morvado {

class CopyableAppScope : public QObject {
  Q_OBJECT

 public:
  static constexpr const char* kClickableProperty = "clickable";

  explicit CopyableAppScope(QWidget* root);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> root_;
};

}  // namespace morvado
