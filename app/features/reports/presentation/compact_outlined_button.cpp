/*
 * Creates the button and hands its whole look to styleCompactOutlined, which can be called again
 * later to switch the highlight. The icon's name travels on the button as a dynamic property, so
 * restyling needs only the button, the palette and the two flags.
 */
#include "features/reports/presentation/compact_outlined_button.h"

#include "core/widgets/material_icon.h"

#include <QPushButton>

namespace morvado {

QPushButton* compactOutlinedButton(const QString& text, const QString& icon, const ReportPalette& palette, bool dark,
                                   QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setAutoDefault(false);
  // Must be set before the styling call, which reads it to draw the icon.
  button->setProperty("compactIcon", icon);
  styleCompactOutlined(button, palette, dark);
  return button;
}

void styleCompactOutlined(QPushButton* button, const ReportPalette& palette, bool dark, bool highlighted) {
  const QColor ink = highlighted ? palette.accent : palette.text;
  const QString border = highlighted ? reportRgba(palette.accent, 0.55)
                                     : (dark ? reportRgba(Qt::white, 0.24) : reportRgba(Qt::black, 0.12));
  const QString background = highlighted ? reportRgba(palette.accent, 0.12) : QStringLiteral("transparent");
  button->setMinimumHeight(30);
  button->setStyleSheet(QStringLiteral("QPushButton { min-height: 30px; padding: 0 10px; border-radius: 8px; "
                                       "border: 1px solid %1; background: %2; color: %3; font-size: 12px; "
                                       "font-weight: 500; } QPushButton:disabled { color: %4; border-color: %5; }")
                            .arg(border, background, ink.name(QColor::HexArgb),
                                 reportRgba(palette.secondary, 0.6), reportRgba(palette.secondary, 0.2)));
  // A style sheet colours the text but not the icon, so the icon is drawn again in the current ink
  // on each call. A button without the property, or with an empty one, is left as it is.
  const QString icon = button->property("compactIcon").toString();
  if (!icon.isEmpty()) button->setIcon(materialIcon(icon, 15, IconStyle::outlined, ink));
}

}  // namespace morvado
