// The two faces every roll PDF prints with, Noto Sans regular and bold, loaded
// into the font database once per run. Letters they lack (Devanagari, Tamil)
// come from the system's fallback fonts through Qt's shaping.
//
//   const PdfFontPair fonts = loadPdfFonts();   // throws when the faces are not installed
//   QFont title = fonts.font(14, true);
#pragma once

#include <QFont>
#include <QString>

namespace morvado {

struct PdfFontPair {
  QString regularFamily;
  QString boldFamily;

  QFont font(double pointSize, bool bold) const;
};

// The cached pair, else loads both faces and caches them; a failure caches
// nothing, so the next call tries again. Safe on any thread.
PdfFontPair loadPdfFonts();

}  // namespace morvado
