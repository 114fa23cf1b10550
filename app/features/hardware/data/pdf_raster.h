// The strict print mode's last step: a PDF (roll receipt, ticket, labels)
// rasterised page by page by the PDF plugin and sent as ESC/POS raster images.
// The Bluetooth-safe variant draws the pages at 120 instead of 203 dpi.
//
//   QByteArray bytes = co_await pdfToEscPosImage(ref.read(platformMessengerProvider), pdf, 576, {.feedLines = 3});
//
// A rasterising error (a PDF the plugin cannot read) reaches the caller.
#pragma once

#include "core/services/platform_messenger.h"
#include "core/utils/task.h"
#include "features/hardware/data/raster_encoder.h"

#include <QByteArray>

#include <memory>
#include <vector>

namespace morvado {

// The dots per inch a page is drawn at for the printer: 203, or 120 for the Bluetooth-safe raster.
double rasterDpi(const RasterOptions& options);
// The pages as the plugin draws them at `dpi`, for the screen or the printer.
Task<std::vector<QImage>> rasterisePdfPages(std::shared_ptr<PlatformMessenger> messenger, QByteArray pdf, double dpi);
Task<QByteArray> pdfToEscPosImage(std::shared_ptr<PlatformMessenger> messenger, QByteArray pdf, int paperWidthPx,
                                  RasterOptions options = {});

}  // namespace morvado
