// Icons of the Material icon font, by name ("dashboard", "receipt_long"):
// the font draws the glyph from the name's ligature. The icon paints the glyph
// itself in that font, so no style sheet around it (a snack bar's text font)
// can turn it into the name's letters. Without the font (not fetched) the icon
// stays blank rather than showing the name.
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

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString name_;
  IconStyle style_;
  int size_;
  QColor color_;  // none: the text colour where it stands
};

// The glyph painted into an icon, for buttons and tabs.
QIcon materialIcon(const QString& name, int size, IconStyle style, const QColor& color);

}  // namespace morvado
