/*
 * Finds the fonts folder next to the library that holds this code, registers its font files with
 * Qt and hands out family lists in fallback order. A file or face that is missing is only logged,
 * since Qt moves on to the next family in a list.
 */
#include "core/widgets/app_fonts.h"

#include "core/logging/app_log.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>

#include <algorithm>
#include <cmath>

#include <dlfcn.h>

namespace morvado {

namespace {

const QString kInter = QStringLiteral("Inter");
const QString kOutfit = QStringLiteral("Outfit");

}  // namespace

QString AppFonts::fontsFolder() {
  // Beside the app library, wherever the program that loaded it lives.
  Dl_info library{};
  // The function's own address makes dladdr name the library this code was linked into, not the
  // program that loaded it. A return of 0 means no match.
  if (dladdr(reinterpret_cast<void*>(&AppFonts::fontsFolder), &library) == 0 || library.dli_fname == nullptr) {
    return {};
  }
  return QFileInfo(QString::fromLocal8Bit(library.dli_fname)).dir().filePath(QStringLiteral("fonts"));
}

int AppFonts::load() {
  const QDir folder(fontsFolder());
  int loaded = 0;
  const QStringList files =
      folder.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf"), QStringLiteral("*.woff")}, QDir::Files);
  for (const QString& file : files) {
    // Qt numbers registered fonts from 0 and returns -1 on failure, so 0 counts as loaded.
    if (QFontDatabase::addApplicationFont(folder.filePath(file)) >= 0) {
      ++loaded;
    } else {
      AppLog::w(QStringLiteral("Font could not be loaded: ") + folder.filePath(file));
    }
  }
  if (!QFontDatabase::hasFamily(kOutfit)) {
    AppLog::w(QStringLiteral("Outfit font not found in ") + folder.path() + QStringLiteral("; Inter is used instead"));
  }
  return loaded;
}

QStringList AppFonts::textFamilies() { return {kInter, QStringLiteral("Noto Sans Tamil"), QStringLiteral("Noto Sans Devanagari")}; }

QStringList AppFonts::outfitFamilies() { return {kOutfit, kInter}; }

QFont scaledFont(QFont font, double factor) {
  if (font.pixelSize() > 0) {
    // 18 pixels times 1.25 is 22.5, which lround makes 23. The floor of 1 is there because Qt
    // rejects a pixel size of 0.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(font.pixelSize() * factor))));
  } else {
    font.setPointSizeF(font.pointSizeF() * factor);
  }
  return font;
}

}  // namespace morvado
