// Tells a barcode scanner's burst from typing in one text field. A
// keyboard-wedge scanner types its code as keys less than 100 ms apart and
// ends it with Enter; a quantity field asks at its Enter whether what came in
// was such a burst, so a code is never taken as a number.
//
//   auto* burst = new ScanBurstWatch(field, container.read(clockProvider));   // owned by the field
//   connect(field, &QLineEdit::returnPressed, [=] { if (burst->enterEndedScan()) lookUp(burst->scannedText()); });
//
// A field that takes nothing but a number refuses the burst outright:
//
//   burst->refuseScans([](const QString& code) { say(code + " is a scanned code"); });
#pragma once

#include "core/utils/clock.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QLineEdit;

namespace morvado {

class ScanBurstWatch : public QObject {
 public:
  static constexpr qint64 kBurstGapMillis = 100;
  // Fewer keys than this, even typed fast, are a person's.
  static constexpr int kShortestScan = 4;

  ScanBurstWatch(QLineEdit* field, std::shared_ptr<Clock> clock);

  // Whether the last Enter in the field ended a burst; asked while the field reports that Enter.
  bool enterEndedScan() const { return scanned_; }
  // The burst's characters as the scanner sent them, also those the field's validator refused.
  const QString& scannedText() const { return scannedText_; }

  // From now on a burst's Enter goes no further (no submit, no default button), the field gets back the text
  // it had before the burst, and `refused` hears the code.
  void refuseScans(std::function<void(const QString& code)> refused);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* field_;
  std::shared_ptr<Clock> clock_;
  qint64 lastKeyMillis_ = 0;
  QString burst_;
  QString textBeforeBurst_;
  bool scanned_ = false;
  QString scannedText_;
  std::function<void(const QString&)> refused_;
};

}  // namespace morvado
