// A QR code on a white rounded tile, with its caption below: what a phone's
// camera scans on the devices screen.
#pragma once

#include "features/hardware/data/qr_symbol.h"

#include <QString>
#include <QWidget>

namespace morvado {

class WaiterQrTile : public QWidget {
  Q_OBJECT

 public:
  WaiterQrTile(int side, const QString& caption, QWidget* parent = nullptr);

  // Draws the code of `text`; an empty text leaves the tile blank.
  void setText(const QString& text);
  const QString& text() const { return text_; }
  QString caption() const;

 private:
  QString text_;
  QrSymbol symbol_;
  QWidget* code_;
  class Code;
};

}  // namespace morvado
