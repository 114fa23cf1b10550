// The typefaces of the register: Inter for text, with the Noto faces for
// Tamil and Devanagari (Hindi) behind it, Outfit for the dark
// look's buttons and rail labels, and the Material icon font. Inter and Noto
// are system fonts; Outfit and the icons are loaded from the data folder's
// "fonts" beside the app library. A face that is missing falls back to the
// next family of its list, so nothing fails without them.
//
//   AppFonts::load();   // once at start, before the first widget
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace morvado {

class AppFonts {
 public:
  AppFonts() = delete;

  // Registers the fonts of the data folder; returns how many files were loaded.
  static int load();
  static QString fontsFolder();

  static QStringList textFamilies();
  static QStringList outfitFamilies();
};

// `font` `factor` times as large, in the unit it is sized in: the app's fonts
// are sized in pixels, whose point size reads -1.
QFont scaledFont(QFont font, double factor);

}  // namespace morvado
