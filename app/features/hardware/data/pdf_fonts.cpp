/*
 * Registers two font files with Qt and remembers the family names they declare, from which
 * PdfFontPair builds a QFont for the size and weight asked for. loadPdfFonts does this until it
 * first succeeds; afterwards it hands out copies of the cached pair.
 */
#include "features/hardware/data/pdf_fonts.h"

#include <QFile>
#include <QFontDatabase>

#include <mutex>
#include <optional>
#include <stdexcept>

namespace morvado {

namespace {

std::mutex fontsMutex;
std::optional<PdfFontPair> cachedFonts;

// Debian's fonts-noto-core, which the set-up script installs.
QString findFace(const QString& fileName) {
  const QString path = QStringLiteral("/usr/share/fonts/truetype/noto/") + fileName;
  if (!QFile::exists(path)) throw std::runtime_error("The receipt font " + fileName.toStdString() + " is not installed.");
  return path;
}

QString addFace(const QString& fileName) {
  // A file that Qt cannot load gives the id -1 and is treated as having no families, so both cases
  // end in the one error below.
  const int id = QFontDatabase::addApplicationFont(findFace(fileName));
  const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
  if (families.isEmpty()) throw std::runtime_error("The receipt font " + fileName.toStdString() + " cannot be read.");
  return families.front();
}

}  // namespace

QFont PdfFontPair::font(double pointSize, bool bold) const {
  QFont font(bold ? boldFamily : regularFamily);
  font.setPointSizeF(pointSize);
  font.setWeight(bold ? QFont::Bold : QFont::Normal);
  // Hinting would fit glyphs to a pixel grid and make text widths depend on the resolution.
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

PdfFontPair loadPdfFonts() {
  // Held while loading: the font database must not take the same faces from two threads at once.
  const std::lock_guard lock(fontsMutex);
  if (!cachedFonts) {
    // Both faces load before the assignment, so an exception from either leaves the cache empty.
    cachedFonts = PdfFontPair{.regularFamily = addFace(QStringLiteral("NotoSans-Regular.ttf")),
                              .boldFamily = addFace(QStringLiteral("NotoSans-Bold.ttf"))};
  }
  return *cachedFonts;
}

}  // namespace morvado
