// What a phone's camera reads from a QR code on screen: the widget grabbed and decoded with ZXing.
#pragma once

#include <ZXing/ReadBarcode.h>

#include <QImage>
#include <QString>
#include <QWidget>

#include <string>

namespace morvado::testing {

inline QString symbolText(const std::wstring& text) { return QString::fromStdWString(text); }

inline QString decodedQr(QWidget* widget) {
  const QImage grey = widget->grab().toImage().convertToFormat(QImage::Format_Grayscale8);
  const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                              int(grey.bytesPerLine()));
  const ZXing::Result result = ZXing::ReadBarcode(view, ZXing::DecodeHints().setTryHarder(true));
  return result.isValid() ? symbolText(result.text()) : QString();
}

}  // namespace morvado::testing
