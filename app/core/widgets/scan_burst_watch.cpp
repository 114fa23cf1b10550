/*
 * Times the key presses of one line edit and gathers closely spaced ones into a burst, which Enter
 * then judges as a scan or as typing. With a refusal handler set, a scan's Enter is swallowed and
 * the earlier text restored.
 */
#include "core/widgets/scan_burst_watch.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace morvado {

ScanBurstWatch::ScanBurstWatch(QLineEdit* field, std::shared_ptr<Clock> clock)
    : QObject(field), field_(field), clock_(std::move(clock)), lastKeyMillis_(clock_->nowMillis()) {
  field->installEventFilter(this);
}

void ScanBurstWatch::refuseScans(std::function<void(const QString& code)> refused) { refused_ = std::move(refused); }

// Seen before the field: its Enter handler finds the answer set.
bool ScanBurstWatch::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
  const auto* key = static_cast<const QKeyEvent*>(event);
  if (key->isAutoRepeat()) return false;
  const qint64 now = clock_->nowMillis();
  // Keys at 0, 30, 60 and 90 ms with Enter at 120 make a four-character scan; Enter at 200 does
  // not, its gap being 110.
  const bool inBurst = now - lastKeyMillis_ <= kBurstGapMillis;
  lastKeyMillis_ = now;
  if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
    scanned_ = inBurst && burst_.size() >= kShortestScan;
    scannedText_ = scanned_ ? burst_ : QString();
    burst_.clear();
    if (scanned_ && refused_) {
      field_->setText(textBeforeBurst_);
      refused_(scannedText_);
      return true;
    }
    return false;
  }
  // The filter runs before the field takes this key, so the saved text does not yet contain it.
  if (!inBurst) {
    burst_.clear();
    textBeforeBurst_ = field_->text();
  }
  const QString text = key->text();
  if (!text.isEmpty() && text.at(0).isPrint()) burst_ += text;
  return false;
}

}  // namespace morvado
