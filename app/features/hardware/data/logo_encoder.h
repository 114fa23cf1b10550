// The shop's logo for the top of a raw text receipt: scaled to fit about two
// thirds of the paper's width and a fifth of it in height, centred, made black
// and white and sent as ESC * 24-dot stripes. The logo never stops a receipt:
// a missing, empty or unreadable file gives no logo.
//
//   std::optional<QByteArray> logo = co_await encodeLogoFileEscPos(profile.logoPath, 576);
#pragma once

#include "core/utils/task.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

namespace morvado {

// Reads and encodes off the UI thread.
Task<std::optional<QByteArray>> encodeLogoFileEscPos(std::optional<QString> path, int paperWidthPx);
// Empty when the bytes are no picture or it would be less than a dot.
QByteArray encodeLogoRaster(const QByteArray& fileBytes, int paperWidthPx);
// ESC 3 24, one ESC * 33 stripe of 24 rows at a time, ESC 2; a pixel whose red
// is below 128 is black.
QByteArray encodeEscStar24(const QImage& image);

}  // namespace morvado
