/*
 * Builds the light and dark looks from one function and tells which of them holds at a widget.
 * baseTheme() fills a whole ThemeData from the dark flag, and lightTheme() and darkTheme() each
 * keep one result for the life of the program. isDarkAt() reads the property that applyTheme()
 * leaves on a widget or the application, and the primary colour helpers build on the same flag.
 */
#include "core/widgets/app_theme.h"

#include "core/widgets/app_fonts.h"

#include <QApplication>
#include <QWidget>

namespace morvado {

namespace {

const QColor kLightPrimary{0x1A, 0x22, 0x7F};
const QColor kDarkPrimary{0x9B, 0xA3, 0xFF};

// Replaces the alpha the colour had instead of scaling it; the opacity runs from 0 to 1.
QColor withOpacity(QColor colour, double opacity) {
  colour.setAlphaF(static_cast<float>(opacity));
  return colour;
}

// The toolkit's Material 3 type scale, recoloured and then resized where the register says so.
std::array<TextStyleSpec, kTextStyleCount> textStyles(const QColor& text, const QColor& secondary) {
  // ThemeData::text() uses the TextStyle value as an index into this array, so the rows must keep
  // the order of that enum. Two rows swapped would still compile and give labels the wrong size.
  const QStringList families = AppFonts::textFamilies();
  auto style = [&](int size, int weight, const QColor& colour) { return TextStyleSpec{size, weight, colour, families}; };
  return {
      style(42, 700, text),       // displayLarge
      style(36, 700, text),       // displayMedium
      style(36, 400, text),       // displaySmall
      style(32, 400, text),       // headlineLarge
      style(28, 400, text),       // headlineMedium
      style(24, 400, text),       // headlineSmall
      style(26, 600, text),       // titleLarge
      style(22, 600, text),       // titleMedium
      style(14, 500, text),       // titleSmall
      style(20, 400, text),       // bodyLarge
      style(18, 400, text),       // bodyMedium
      style(16, 400, secondary),  // bodySmall
      style(14, 500, text),       // labelLarge
      style(12, 500, text),       // labelMedium
      style(16, 400, secondary),  // labelSmall
  };
}

ThemeData baseTheme(bool dark) {
  ThemeData theme;
  theme.dark = dark;
  theme.primary = dark ? kDarkPrimary : kLightPrimary;
  theme.secondary = QColor(0x6C, 0x72, 0xCB);
  theme.tertiary = QColor(0xED, 0x89, 0x36);
  theme.background = dark ? QColor(0x12, 0x13, 0x20) : QColor(0xF6, 0xF6, 0xF8);
  theme.surface = dark ? QColor(0x1A, 0x1C, 0x2E) : QColor(Qt::white);
  theme.onSurface = dark ? QColor(0xE2, 0xE8, 0xF0) : QColor(0x0F, 0x10, 0x1A);
  theme.onSurfaceVariant = dark ? QColor(0x94, 0xA3, 0xB8) : QColor(0x55, 0x5A, 0x91);
  theme.onPrimary = QColor(Qt::white);
  // Takes the two text colours by value, so both must be set above this line.
  theme.textStyles = textStyles(theme.onSurface, theme.onSurfaceVariant);

  const QStringList text = AppFonts::textFamilies();
  // The dark look sets the rail's labels and the buttons in Outfit.
  const QStringList accent = dark ? AppFonts::outfitFamilies() : text;

  theme.inputLabel = {18, 400, theme.onSurfaceVariant, text};
  theme.inputHint = dark ? QColor(0xCB, 0xD5, 0xE1) : theme.onSurfaceVariant;

  theme.cardColor = dark ? QColor(0x1A, 0x1C, 0x2E) : QColor(Qt::white);
  theme.cardBorder = dark ? withOpacity(Qt::white, 0.05) : withOpacity(Qt::black, 0.08);
  theme.cardShadow = dark ? QColor(Qt::transparent) : withOpacity(Qt::black, 0.05);
  // Copies of other fields, like this one and railBackground, have to follow the field they copy.
  theme.divider = theme.cardBorder;

  theme.buttonText = {18, 600, theme.onPrimary, accent};

  theme.railBackground = theme.surface;
  theme.railUnselectedIcon = dark ? withOpacity(theme.onSurfaceVariant, 0.5) : theme.onSurfaceVariant;
  theme.railSelectedIcon = theme.primary;
  theme.railLabelSelected = {18, 700, theme.primary, accent};
  theme.railLabelUnselected = {18, 500, theme.onSurfaceVariant, accent};

  theme.snackBarBackground = dark ? QColor(0x2A, 0x2D, 0x45) : QColor(0x1E, 0x20, 0x35);
  theme.snackBarText = {12, 400, QColor(Qt::white), text};
  theme.snackBarCloseIcon = withOpacity(Qt::white, dark ? 0.54 : 0.7);
  return theme;
}

}  // namespace

const ThemeData& AppTheme::lightTheme() {
  static const ThemeData theme = baseTheme(false);
  return theme;
}

const ThemeData& AppTheme::darkTheme() {
  static const ThemeData theme = baseTheme(true);
  return theme;
}

bool AppTheme::isDarkAt(const QWidget* widget) {
  for (const QWidget* at = widget; at != nullptr; at = at->parentWidget()) {
    // An unset property gives an invalid QVariant and the walk goes on to the parent. A property
    // set to false is valid and ends it, so a light subtree stays light inside a dark app. A null
    // widget goes straight to the application's property, and if that is unset the answer is
    // light.
    const QVariant dark = at->property(kThemeDarkProperty);
    if (dark.isValid()) return dark.toBool();
  }
  return qApp != nullptr && qApp->property(kThemeDarkProperty).toBool();
}

QColor AppTheme::primaryFor(bool isDark) { return isDark ? kDarkPrimary : kLightPrimary; }

// With {.light = 0.3} the light look gives its primary at alpha 0.3, while the dark one keeps the
// default of 0.22.
QColor AppTheme::primaryTint(bool isDark, TintOpacities opacities) {
  return withOpacity(primaryFor(isDark), isDark ? opacities.dark : opacities.light);
}

}  // namespace morvado
