// Pages as ESC/POS raster images (GS v 0) for thermal printers: each page is
// flattened on white, scaled to the paper's dots, trimmed of blank rows and
// thresholded to black and white. The job ends with a feed and the cut.
//
//   QByteArray bytes = co_await runInBackground([job] { return processPages(job); });
//
// Every image goes in bands of at most 512 rows, as printers with small
// buffers need. The variants: `bleSafeRaster` (a Bluetooth LE printer)
// thresholds lower and feeds 4 lines before the cut; with `windowsBands` too,
// only the top is trimmed.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRgb>

#include <vector>

namespace morvado {

struct RasterOptions {
  bool autoCut = true;
  bool bleSafeRaster = false;
  int feedLines = 5;
  bool windowsBands = false;
};

struct RasterJob {
  std::vector<QImage> pages;  // in page order
  int paperWidthPx = 576;
  RasterOptions options;
};

// ESC @ alone when there is no page.
QByteArray processPages(const RasterJob& job);

// 0.299 red + 0.587 green + 0.114 blue, rounded half up.
int pixelLuma(QRgb pixel);
// GS v 0 images of the whole picture in bands; a pixel darker than `threshold` is black.
QByteArray encodeImageGsV0Mono(const QImage& image, int threshold);

}  // namespace morvado
