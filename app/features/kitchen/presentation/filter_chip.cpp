/*
 * Provides a checkable push button styled as a rounded chip, with an optional coloured dot drawn
 * at run time as its icon. The checked state alone drives the highlighted look, through the style
 * sheet.
 */
#include "features/kitchen/presentation/filter_chip.h"

#include <QPainter>
#include <QPixmap>

namespace morvado {

namespace {

// The circle takes the middle 10 of 20 pixels, so at the chip's icon size of 12 it shows about 6
// wide with a clear margin around it.
QIcon dotIcon(const QColor& colour) {
  QPixmap dot(20, 20);
  dot.fill(Qt::transparent);
  QPainter painter(&dot);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.drawEllipse(QRectF(5, 5, 10, 10));
  return QIcon(dot);
}

}  // namespace

FilterChip::FilterChip(std::optional<QColor> dot, QWidget* parent) : QPushButton(parent) {
  setCheckable(true);
  setAutoDefault(false);
  // Reachable with Tab, but a mouse click leaves the keyboard focus where it was.
  setFocusPolicy(Qt::TabFocus);
  if (dot) {
    setIcon(dotIcon(*dot));
    setIconSize(QSize(12, 12));
  }
  setStyleSheet(QStringLiteral("QPushButton { border: 1px solid palette(mid); border-radius: 16px; padding: 6px 12px; }"
                               " QPushButton:checked { background: palette(highlight); color: palette(highlighted-text);"
                               " border-color: palette(highlight); }"));
}

}  // namespace morvado
