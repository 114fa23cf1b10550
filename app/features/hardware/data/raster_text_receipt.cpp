/*
 * Turns the text receipt into a picture and encodes it, so both print modes share one text layout.
 * The page is formatted with its cut off, drawn at the paper's width in dots and passed to
 * processPages, which ends it with the feed and cut of the caller's job. The coroutine waits for
 * the logo bytes first, as the layout needs them.
 */
#include "features/hardware/data/raster_text_receipt.h"

#include "core/utils/background.h"
#include "features/hardware/data/esc_pos_text_page.h"
#include "features/hardware/data/logo_encoder.h"
#include "features/hardware/data/paper_geometry.h"
#include "features/hardware/data/raster_encoder.h"

namespace morvado {

QByteArray formatRasterBill(const RawReceiptJob& job, const std::optional<QByteArray>& logo, bool forBluetooth) {
  const int paperWidthPx = paperMmToPixels(job.paperWidthMm);
  RawReceiptJob page = job;
  // The raster job ends with its own feed and cut.
  page.autoCut = false;
  const QImage drawn = drawEscPosTextPage(formatBill(page, logo), paperWidthPx, receiptCharsPerLine(job.paperWidthMm));
  return processPages({.pages = {drawn},
                       .paperWidthPx = paperWidthPx,
                       .options = {.autoCut = job.autoCut,
                                    .bleSafeRaster = forBluetooth,
                                    .feedLines = job.feedLines,
                                    .windowsBands = forBluetooth}});
}

Task<QByteArray> buildRasterReceiptBytes(RawReceiptJob job, bool forBluetooth) {
  Task<std::optional<QByteArray>> encoding =
      encodeLogoFileEscPos(job.profile.logoPath, paperMmToPixels(job.paperWidthMm));
  std::optional<QByteArray> logo = co_await std::move(encoding);
  // The closure takes over job and logo, so the background work owns everything it reads.
  co_return co_await runInBackground(
      [job = std::move(job), logo = std::move(logo), forBluetooth] { return formatRasterBill(job, logo, forBluetooth); });
}

}  // namespace morvado
