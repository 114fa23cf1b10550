/*
 * Turns role enums into dynamic properties that a style sheet can select on. Each role setter goes
 * through setRole(), which stores the value and re-polishes that one widget. Names from
 * textStyleName() and buttonKindName() are the property values, so renaming one also means
 * changing the selectors that match it.
 */
#include "core/widgets/theme_roles.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include <array>

namespace morvado {

namespace {

// A changed property takes effect in the style sheet only after a new polish.
void setRole(QWidget* widget, const char* property, const QVariant& value) {
  widget->setProperty(property, value);
  widget->style()->unpolish(widget);
  widget->style()->polish(widget);
}

}  // namespace

QString textStyleName(TextStyle style) {
  // The order must follow TextStyle, because the enum value is the index: titleLarge is 6 and
  // picks the seventh name.
  static const std::array<const char*, kTextStyleCount> names{
      "displayLarge", "displayMedium", "displaySmall", "headlineLarge", "headlineMedium",
      "headlineSmall", "titleLarge",   "titleMedium",  "titleSmall",    "bodyLarge",
      "bodyMedium",   "bodySmall",     "labelLarge",   "labelMedium",   "labelSmall"};
  // at() throws for a value outside the enum instead of reading past the table.
  return QString::fromLatin1(names.at(static_cast<int>(style)));
}

QString buttonKindName(ButtonKind kind) {
  switch (kind) {
    case ButtonKind::elevated: return QStringLiteral("elevated");
    case ButtonKind::filled: return QStringLiteral("filled");
    case ButtonKind::text: return QStringLiteral("text");
    case ButtonKind::outlined: return QStringLiteral("outlined");
    case ButtonKind::chip: return QStringLiteral("chip");
  }
  return {};
}

void setTextStyle(QWidget* widget, TextStyle style) { setRole(widget, "textStyle", textStyleName(style)); }

void setButtonKind(QPushButton* button, ButtonKind kind) { setRole(button, "buttonKind", buttonKindName(kind)); }

void setInputLabel(QLabel* label) { setRole(label, "inputLabel", true); }

void setNavigationRail(QWidget* rail) {
  // Without this attribute a QWidget subclass does not paint a style sheet background.
  rail->setAttribute(Qt::WA_StyledBackground);
  setRole(rail, "navigationRail", true);
}

void setNavigationRailItem(QLabel* label, bool selected) {
  setRole(label, "railItem", selected ? QStringLiteral("selected") : QStringLiteral("unselected"));
}

void setStyleSheetIfChanged(QWidget* widget, const QString& sheet) {
  if (widget->styleSheet() != sheet) widget->setStyleSheet(sheet);
}

}  // namespace morvado
