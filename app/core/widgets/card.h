// Card: a surface panel with the theme's corner, border and (in the light
// look) its soft shadow. Put the content in a layout on it.
//
//   auto* tile = new Card(this);
//   auto* layout = new QVBoxLayout(tile);
#pragma once

#include <QFrame>

namespace morvado {

class Card : public QFrame {
  Q_OBJECT

 public:
  explicit Card(QWidget* parent = nullptr);

 protected:
  bool event(QEvent* event) override;

 private:
  void followTheme();
};

// A one-pixel line in the theme's divider colour.
class Divider : public QFrame {
  Q_OBJECT

 public:
  explicit Divider(QWidget* parent = nullptr);
};

}  // namespace morvado
