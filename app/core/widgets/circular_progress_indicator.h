// CircularProgressIndicator: the indeterminate round busy sign, an arc that
// turns while it grows and shrinks. It turns only while it is shown.
//
//   auto* busy = new CircularProgressIndicator(36, 4, this);   // diameter, stroke
//   busy->setColor(Qt::white);                                  // else the palette's highlight
#pragma once

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

namespace morvado {

class CircularProgressIndicator : public QWidget {
  Q_OBJECT

 public:
  CircularProgressIndicator(int diameter, int strokeWidth, QWidget* parent = nullptr);

  void setColor(const QColor& color);
  bool turning() const { return turn_->state() == QAbstractAnimation::Running; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  int strokeWidth_;
  std::optional<QColor> color_;
  QVariantAnimation* turn_;
};

}  // namespace morvado
