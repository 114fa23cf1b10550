#include "core/widgets/material_icon.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QPixmap>

#include <array>

namespace morvado {

QString iconFontFamily(IconStyle style) {
  switch (style) {
    case IconStyle::filled: return QStringLiteral("Material Icons");
    case IconStyle::outlined: return QStringLiteral("Material Icons Outlined");
    case IconStyle::rounded: return QStringLiteral("Material Icons Round");
  }
  return {};
}

// The fonts are registered once at start-up, before the first icon, and the
// family list is costly to build: asked once per style.
bool iconFontAvailable(IconStyle style) {
  static const std::array<bool, 3> available{QFontDatabase::hasFamily(iconFontFamily(IconStyle::filled)),
                                             QFontDatabase::hasFamily(iconFontFamily(IconStyle::outlined)),
                                             QFontDatabase::hasFamily(iconFontFamily(IconStyle::rounded))};
  return available[static_cast<size_t>(style)];
}

namespace {

QFont iconFont(IconStyle style, int size) {
  QFont font(iconFontFamily(style));
  font.setPixelSize(size);
  return font;
}

}  // namespace

MaterialIcon::MaterialIcon(const QString& name, int size, IconStyle style, QWidget* parent)
    : QLabel(parent), style_(style), size_(size) {
  setFixedSize(size, size);
  setIcon(name, style);
}

void MaterialIcon::setIcon(const QString& name, IconStyle style) {
  name_ = name;
  style_ = style;
  update();
}

void MaterialIcon::setColor(const QColor& color) {
  if (color_ == color) return;  // the pay row and the cart set it on every cart change
  color_ = color;
  update();
}

void MaterialIcon::paintEvent(QPaintEvent*) {
  if (name_.isEmpty() || !iconFontAvailable(style_)) return;
  QPainter painter(this);
  painter.setFont(iconFont(style_, size_));
  painter.setPen(color_.isValid() ? color_ : palette().color(foregroundRole()));
  painter.drawText(rect(), Qt::AlignCenter, name_);
}

QIcon materialIcon(const QString& name, int size, IconStyle style, const QColor& color) {
  // One icon per look for the whole run: each new icon leaves the pixmaps a style scales from it in the global
  // pixmap cache, so icons made for every cart line grew the heap with every bill. The looks are few.
  static QHash<QString, QIcon> made;
  static const bool clearedAtExit = [] {
    qAddPostRoutine([] { made.clear(); });  // the pixmaps go while the application still exists
    return true;
  }();
  (void)clearedAtExit;
  const bool drawn = iconFontAvailable(style);
  const QString key = QStringLiteral("%1|%2|%3|%4|%5")
                          .arg(name)
                          .arg(size)
                          .arg(static_cast<int>(style))
                          .arg(color.rgba())
                          .arg(drawn);
  if (const auto found = made.constFind(key); found != made.constEnd()) return *found;
  QPixmap pixmap(size * 2, size * 2);
  pixmap.setDevicePixelRatio(2.0);
  pixmap.fill(Qt::transparent);
  if (drawn) {
    QPainter painter(&pixmap);
    painter.setFont(iconFont(style, size));
    painter.setPen(color);
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, name);
  }
  return *made.insert(key, QIcon(pixmap));
}

}  // namespace morvado
