// Turns PDF pages into images. Not thread-safe: the plugin runs it on one worker.
#pragma once

#include <QByteArray>
#include <QImage>

#include <vector>

namespace morvado::plugins {

struct RasterPage {
  int index;
  QImage image;  // RGBA, 8 bits per channel
};

// `pages` empty means every page; throws with a sentence when the PDF cannot be read.
std::vector<RasterPage> rasterizePdf(const QByteArray& pdf, const std::vector<int>& pages, double dpi);

}  // namespace morvado::plugins
