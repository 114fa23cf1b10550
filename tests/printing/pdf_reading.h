// Reading a PDF back as a person's tools see it: its text laid out by
// poppler's pdftotext, its pages and sizes by pdfinfo, its words' boxes, and
// its pages as pictures (pdftoppm) with the barcodes ZXing finds on them.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvado::testing {

// The text with -layout; pages 1-based, 0 for all.
QString pdfText(const QByteArray& pdf, int page = 0);
// The text's non-blank lines, ligatures undone and runs of spaces squeezed to one.
QStringList pdfLines(const QByteArray& pdf, int page = 0);
std::vector<QSizeF> pdfPageSizes(const QByteArray& pdf);  // in points
std::vector<QImage> pdfPageImages(const QByteArray& pdf, int dpi);

struct PdfWord {
  int page = 0;  // 1-based
  QRectF box;    // in points
  QString text;
};
std::vector<PdfWord> pdfWords(const QByteArray& pdf);

// The font names pdffonts lists as embedded.
QStringList pdfFontNames(const QByteArray& pdf);

// The text of the barcode or QR code on the picture; none when nothing decodes.
std::vector<std::string> decodeSymbols(const QImage& image);

// Whether the lines hold each of `expected` (regular expressions) in that order.
::testing::AssertionResult linesInOrder(const QStringList& lines, const QStringList& expected);

}  // namespace morvado::testing
