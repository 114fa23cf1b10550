// AppTheme: the register's light and dark looks, with every colour and text
// size in one value. applyTheme() turns one into a palette plus one style
// sheet for the whole app (or a subtree); widgets pick their look by role
// (theme_roles.h).
//
//   applyTheme(container.read(themeModeProvider) ? AppTheme::darkTheme() : AppTheme::lightTheme());
//   QColor accent = AppTheme::primaryOf(this);               // follows a subtree forced dark
//   QColor tint = AppTheme::primaryTint(isDark, {.light = 0.3});
//
// App bars are transparent with their title in titleLarge; the rail's icon
// sizes and colours are here for the shell that draws them.
#pragma once

#include "core/widgets/theme_roles.h"

#include <QColor>
#include <QStringList>

#include <array>

class QWidget;

namespace morvado {

// Set by applyTheme() on the widget (or the application) it themed.
inline constexpr const char* kThemeDarkProperty = "morvadoThemeDark";

struct TextStyleSpec {
  int size = 14;  // logical pixels
  int weight = 400;
  QColor color;
  QStringList families;
};

struct ThemeData {
  bool dark = false;

  QColor primary;
  QColor secondary;
  QColor tertiary;
  QColor background;  // the page
  QColor surface;     // cards, the navigation rail
  QColor onSurface;   // text
  QColor onSurfaceVariant;  // secondary text
  QColor onPrimary;

  std::array<TextStyleSpec, kTextStyleCount> textStyles;
  const TextStyleSpec& text(TextStyle style) const { return textStyles.at(static_cast<int>(style)); }

  TextStyleSpec inputLabel;
  QColor inputHint;

  QColor cardColor;
  QColor cardBorder;
  QColor cardShadow;  // transparent: no shadow
  int cardRadius = 16;

  QColor divider;

  TextStyleSpec buttonText;
  int buttonRadius = 12;
  int outlinedBorderWidth = 2;

  QColor railBackground;
  QColor railUnselectedIcon;
  QColor railSelectedIcon;
  int railUnselectedIconSize = 28;
  int railSelectedIconSize = 32;
  TextStyleSpec railLabelSelected;
  TextStyleSpec railLabelUnselected;

  QColor snackBarBackground;
  TextStyleSpec snackBarText;
  QColor snackBarCloseIcon;
  int snackBarElevation = 4;
  int snackBarRadius = 8;
  int snackBarInsetHorizontal = 16;
  int snackBarInsetVertical = 8;
};

struct TintOpacities {
  double light = 0.1;
  double dark = 0.22;
};

class AppTheme {
 public:
  AppTheme() = delete;

  // Built once; paint code asks for them often.
  static const ThemeData& lightTheme();
  static const ThemeData& darkTheme();
  static const ThemeData& themeFor(bool dark) { return dark ? darkTheme() : lightTheme(); }

  // Whether the theme in effect at `widget` is dark (the nearest themed ancestor, else the app's).
  static bool isDarkAt(const QWidget* widget);
  static QColor primaryOf(const QWidget* widget) { return primaryFor(isDarkAt(widget)); }
  static QColor primaryFor(bool isDark);
  static QColor primaryTint(bool isDark, TintOpacities opacities = {});
};

}  // namespace morvado
