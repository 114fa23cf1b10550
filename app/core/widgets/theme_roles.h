// The roles a widget takes in the theme. The style sheet of applyTheme()
// styles widgets by these roles, so screens never write colours or sizes:
//
//   setTextStyle(title, TextStyle::titleLarge);
//   setButtonKind(payButton, ButtonKind::filled);
//   setNavigationRailItem(label, /*selected=*/true);
#pragma once

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace morvado {

enum class TextStyle {
  displayLarge,
  displayMedium,
  displaySmall,
  headlineLarge,
  headlineMedium,
  headlineSmall,
  titleLarge,
  titleMedium,
  titleSmall,
  bodyLarge,
  bodyMedium,
  bodySmall,
  labelLarge,
  labelMedium,
  labelSmall,
};
inline constexpr int kTextStyleCount = 15;

// A chip is a small rounded choice; checked, it is filled like the main action.
enum class ButtonKind { elevated, filled, text, outlined, chip };

// The name used in the style sheet ("titleLarge", "outlined").
QString textStyleName(TextStyle style);
QString buttonKindName(ButtonKind kind);

void setTextStyle(QWidget* widget, TextStyle style);
void setButtonKind(QPushButton* button, ButtonKind kind);
// The label above an input field.
void setInputLabel(QLabel* label);
// The navigation rail's background and its item labels.
void setNavigationRail(QWidget* rail);
void setNavigationRailItem(QLabel* label, bool selected);
// Applying a style sheet re-polishes the widget and its children: it is set only when it changes.
void setStyleSheetIfChanged(QWidget* widget, const QString& sheet);

}  // namespace morvado
