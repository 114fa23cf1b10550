// Turns PDF pages into images. Not thread-safe: the plugin runs it on one worker.
#pragma once

#include <QByteArray>
#include <QImage>

#include <functional>
#include <vector>

namespace morvado::plugins {

struct RasterPage {
  int index;
  QImage image;  // RGBA, 8 bits per channel
};

// Draws the pages one at a time and hands each over before the next is drawn.
// `pages` empty means every page; throws with a sentence when the PDF cannot be read.
void forEachPdfPage(const QByteArray& pdf, const std::vector<int>& pages, double dpi,
                    const std::function<void(int index, QImage image)>& drawn);

std::vector<RasterPage> rasterizePdf(const QByteArray& pdf, const std::vector<int>& pages, double dpi);

}  // namespace morvado::plugins
