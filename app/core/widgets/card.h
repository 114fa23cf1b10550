// Card: a surface panel with the theme's corner, border and (in the light
// look) its soft shadow. Put the content in a layout on it.
//
//   auto* tile = new Card(this);
//   auto* layout = new QVBoxLayout(tile);
#pragma once

#include <QFrame>
#include <QPointer>

namespace morvado {

class CardShadow;

class Card : public QFrame {
  Q_OBJECT

 public:
  explicit Card(QWidget* parent = nullptr);
  ~Card() override;

 protected:
  bool event(QEvent* event) override;

 private:
  void followTheme();

  QPointer<CardShadow> shadow_;  // the parent's child beside the card; hidden in the dark look
};

// A one-pixel line in the theme's divider colour.
class Divider : public QFrame {
  Q_OBJECT

 public:
  explicit Divider(QWidget* parent = nullptr);
};

}  // namespace morvado
