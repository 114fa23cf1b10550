// applyTheme: puts a ThemeData on the whole app, or on one subtree (a page
// that forces the dark look): the palette, the base font and the one style
// sheet, all built here from the theme's values.
//
//   applyTheme(AppTheme::darkTheme());            // the application
//   applyTheme(AppTheme::darkTheme(), panel);     // `panel` and everything inside it
#pragma once

#include "core/widgets/app_theme.h"

#include <QPalette>
#include <QString>

class QWidget;

namespace morvado {

QPalette themePalette(const ThemeData& theme);
QString themeStyleSheet(const ThemeData& theme);
void applyTheme(const ThemeData& theme, QWidget* root = nullptr);

}  // namespace morvado
