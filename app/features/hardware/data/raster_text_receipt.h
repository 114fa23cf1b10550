// A receipt sent as a raster image: the raw text receipt drawn as the printer
// would print it, then encoded as GS v 0 images with the job's feed and cut.
//
//   QByteArray bytes = co_await buildRasterReceiptBytes(job);
#pragma once

#include "features/hardware/data/raw_receipt_text.h"

namespace morvado {

// Draws and encodes on the calling thread. For a Bluetooth LE printer the raster
// is its safe variant in bands (raster_encoder.h).
QByteArray formatRasterBill(const RawReceiptJob& job, const std::optional<QByteArray>& logo,
                            bool forBluetooth = false);
// The logo is read, and the page drawn and encoded, off the UI thread.
Task<QByteArray> buildRasterReceiptBytes(RawReceiptJob job, bool forBluetooth = false);

}  // namespace morvado
