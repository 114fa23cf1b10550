/*
 * Renders PDF pages through Qt's QPdfDocument, reading the bytes back from a temporary file.
 * forEachPdfPage checks the resolution, loads the document and passes each wanted page to a
 * callback. rasterizePdf builds on it and collects the pages as RGBA images, so it holds them all
 * at once, while a direct caller can let each page go. Failures leave as exceptions, possibly
 * after some pages were already passed on.
 */
#include "pdf_rasterizer.h"

#include <QPdfDocument>
#include <QTemporaryFile>

#include <cmath>
#include <functional>
#include <stdexcept>

namespace morvado::plugins {

void forEachPdfPage(const QByteArray& pdf, const std::vector<int>& pages, double dpi,
                    const std::function<void(int index, QImage image)>& drawn) {
  // Written as a negated range so that NaN, which fails every comparison, is refused too.
  if (!(dpi > 0 && dpi <= 1200)) throw std::invalid_argument("The resolution must be between 1 and 1200 dpi.");
  QTemporaryFile file;
  // The document is opened by name below, so buffered bytes must reach the file first. `file` is
  // declared before `document` and so is removed after it.
  if (!file.open() || file.write(pdf) != pdf.size() || !file.flush()) {
    throw std::runtime_error("The PDF cannot be staged for reading.");
  }
  QPdfDocument document;
  if (document.load(file.fileName()) != QPdfDocument::Error::None) throw std::runtime_error("The PDF cannot be read.");
  std::vector<int> wanted = pages;
  if (wanted.empty()) {
    for (int i = 0; i < document.pageCount(); ++i) wanted.push_back(i);
  }
  for (const int index : wanted) {
    if (index < 0 || index >= document.pageCount()) throw std::out_of_range("The PDF has no such page.");
    const QSizeF points = document.pagePointSize(index);
    // A point is 1/72 inch. At 203 dpi a width of 595 points is 1677.57 pixels, rounded up to 1678
    // so that the edge is not cut.
    const QSize pixels(static_cast<int>(std::ceil(points.width() * dpi / 72.0)),
                       static_cast<int>(std::ceil(points.height() * dpi / 72.0)));
    QImage image = document.render(index, pixels);
    if (image.isNull()) throw std::runtime_error("A page of the PDF cannot be drawn.");
    drawn(index, std::move(image));
  }
}

std::vector<RasterPage> rasterizePdf(const QByteArray& pdf, const std::vector<int>& pages, double dpi) {
  std::vector<RasterPage> rendered;
  forEachPdfPage(pdf, pages, dpi, [&rendered](int index, QImage image) {
    // In place: a receipt page is megabytes, and a second copy of it is as many fresh pages to fault in.
    image.convertTo(QImage::Format_RGBA8888);
    rendered.push_back({index, std::move(image)});
  });
  return rendered;
}

}  // namespace morvado::plugins
