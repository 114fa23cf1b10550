// Icons of the Material icon font, by name ("dashboard", "receipt_long"):
// the font draws the glyph from the name's ligature. Without the font (not
// fetched) the icon stays blank rather than showing the name.
//
//   auto* icon = new MaterialIcon("settings", 26, IconStyle::outlined, parent);
//   button->setIcon(materialIcon("close", 18, IconStyle::filled, Qt::white));
#pragma once

#include <QColor>
#include <QIcon>
#include <QLabel>
#include <QString>

namespace morvado {

enum class IconStyle { filled, outlined, rounded };

QString iconFontFamily(IconStyle style);
bool iconFontAvailable(IconStyle style);

class MaterialIcon : public QLabel {
  Q_OBJECT

 public:
  MaterialIcon(const QString& name, int size, IconStyle style = IconStyle::outlined, QWidget* parent = nullptr);

  void setIcon(const QString& name, IconStyle style);
  void setColor(const QColor& color);
  const QString& name() const { return name_; }

 private:
  QString name_;
  int size_;
};

// The glyph painted into an icon, for buttons and tabs.
QIcon materialIcon(const QString& name, int size, IconStyle style, const QColor& color);

}  // namespace morvado
