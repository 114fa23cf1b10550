// One entry of the shell's rail, bottom bar or More sheet: an icon, its label
// and an optional badge; the whole entry is the button.
#pragma once

#include "core/widgets/elided_label.h"
#include "core/widgets/material_icon.h"

#include <QFrame>
#include <QLabel>

namespace morvado {

class ShellNavButton : public QFrame {
  Q_OBJECT

 public:
  enum class Shape { railRow, barItem, sheetRow };

  ShellNavButton(const QString& icon, const QString& label, bool selected, Shape shape, QWidget* parent = nullptr);

  MaterialIcon* icon() const { return icon_; }
  ElidedLabel* label() const { return label_; }
  bool selected() const { return selected_; }
  void setLabelVisible(bool visible);
  // A small dot on the icon (update available, unread notices), or a count.
  void setBadge(bool shown, const QString& text = {}, const QColor& colour = QColor(0xFB, 0x8C, 0x00));

 Q_SIGNALS:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placeBadge();

  MaterialIcon* icon_;
  ElidedLabel* label_;
  QLabel* badge_;
  bool selected_;
};

}  // namespace morvado
