/*
 * Has the PDF plugin draw a document's pages and turns its answer into images, which are then
 * encoded for the printer. rasterisePdfPages awaits the plugin, then checks and wraps the pages in
 * the background; pdfToEscPosImage picks the resolution, calls it and runs processPages in a
 * second background step. A page without a size or with the wrong number of bytes throws, which
 * fails the whole job.
 */
#include "features/hardware/data/pdf_raster.h"

#include "core/services/platform_channel.h"
#include "core/utils/background.h"
#include "features/hardware/data/paper_geometry.h"

#include <stdexcept>

namespace morvado {

namespace {

// Gives about 35 % of the pixels of a page at 203 dpi, since (120 / 203)² is 0.35.
constexpr double kBleSafeDpi = 120;

std::int64_t integerField(const vitrail::EncodableValue& page, const char* key) {
  const vitrail::EncodableValue* value = vitrail::findValue(page, key);
  const std::optional<std::int64_t> number = value != nullptr ? value->integer() : std::nullopt;
  if (!number || *number <= 0) throw std::runtime_error("A rasterised page of the PDF has no size.");
  return *number;
}

// The page's pixels taken over from the answer, not copied: a receipt page is megabytes.
QImage pageImage(vitrail::EncodableValue& page) {
  const std::int64_t width = integerField(page, "width");
  const std::int64_t height = integerField(page, "height");
  auto* entries = page.as<vitrail::EncodableMap>();
  vitrail::EncodableBytes* pixels = nullptr;
  for (auto& [key, value] : *entries) {
    if (const auto* name = key.as<std::string>(); name && *name == "pixels") pixels = value.as<vitrail::EncodableBytes>();
  }
  // Four bytes per pixel: a page of 576 by 1000 must bring 2,304,000 bytes, as with fewer QImage
  // would read past the buffer's end.
  if (pixels == nullptr || std::int64_t(pixels->size()) != width * height * 4) {
    throw std::runtime_error("A rasterised page of the PDF came back incomplete.");
  }
  // QImage does not copy the buffer it is given, so the bytes move to the heap and the cleanup
  // function deletes them with the last image that shares them.
  auto* owned = new vitrail::EncodableBytes(std::move(*pixels));
  return QImage(
      owned->data(), int(width), int(height), qsizetype(width) * 4, QImage::Format_RGBA8888,
      [](void* bytes) { delete static_cast<vitrail::EncodableBytes*>(bytes); }, owned);
}

}  // namespace

double rasterDpi(const RasterOptions& options) { return options.bleSafeRaster ? kBleSafeDpi : kReceiptPrinterDpi; }

Task<std::vector<QImage>> rasterisePdfPages(std::shared_ptr<PlatformMessenger> messenger, QByteArray pdf, double dpi) {
  PlatformChannel channel(std::move(messenger), "morvado/pdf_printing");
  vitrail::EncodableMap arguments;
  arguments.emplace("doc", vitrail::EncodableBytes(pdf.begin(), pdf.end()));
  arguments.emplace("dpi", dpi);
  vitrail::EncodableValue answer = co_await channel.invokeMethod("rasterPdf", std::move(arguments));
  // Mutable, because pageImage moves the pixels out of the captured answer, which is spent
  // afterwards.
  co_return co_await runInBackground([answer = std::move(answer)]() mutable {
    auto* pages = answer.as<vitrail::EncodableList>();
    if (pages == nullptr) throw std::runtime_error("The PDF plugin gave no pages.");
    std::vector<QImage> images;
    for (vitrail::EncodableValue& page : *pages) images.push_back(pageImage(page));
    return images;
  });
}

Task<QByteArray> pdfToEscPosImage(std::shared_ptr<PlatformMessenger> messenger, QByteArray pdf, int paperWidthPx,
                                  RasterOptions options) {
  std::vector<QImage> pages =
      co_await rasterisePdfPages(std::move(messenger), std::move(pdf), rasterDpi(options));
  co_return co_await runInBackground([pages = std::move(pages), paperWidthPx, options] {
    return processPages({.pages = pages, .paperWidthPx = paperWidthPx, .options = options});
  });
}

}  // namespace morvado
