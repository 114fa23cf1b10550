// Keyboard-wedge barcode scanners type a code as a fast burst of keys ending
// in Enter. ScannerListener wraps a screen, hears every key press the
// application delivers (not only those of a focused control) and hands each
// complete burst to `onScan`; typing into a text field is left alone, and no
// event is taken away from the controls and shortcuts.
#pragma once

#include "core/utils/clock.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QKeyEvent;

namespace morvado {

class ScannerListener : public QWidget {
 public:
  ScannerListener(QWidget* child, std::function<void(const QString&)> onScan, std::shared_ptr<Clock> clock,
                  QWidget* parent = nullptr);
  ~ScannerListener() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void handleKey(const QKeyEvent& event);

  std::function<void(const QString&)> onScan_;
  std::shared_ptr<Clock> clock_;
  QString buffer_;
  qint64 lastKeyMillis_;
};

}  // namespace morvado
