// Every field of the register that takes a number refuses a scanner's burst:
// a code scanned while the cursor is in a price, quantity, weight, discount,
// cash or stock field is never taken as that number. The field keeps what it
// had, its Enter submits nothing and the snack bar says why.
//
// A number field is a line edit whose input hints ask for a formatted number
// or digits (Qt::ImhFormattedNumbersOnly, Qt::ImhDigitsOnly), PINs (sensitive
// or hidden text) excepted. A field with a ScanBurstWatch of its own handles
// bursts itself.
//
//   new NumberFieldScanGuard(container.read(clockProvider), this);   // once, by the register's root
#pragma once

#include "core/utils/clock.h"

#include <QObject>

#include <memory>

namespace morvado {

class NumberFieldScanGuard : public QObject {
 public:
  static const QString kRefusedMessage;

  NumberFieldScanGuard(std::shared_ptr<Clock> clock, QObject* owner);
  ~NumberFieldScanGuard() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::shared_ptr<Clock> clock_;
};

}  // namespace morvado
