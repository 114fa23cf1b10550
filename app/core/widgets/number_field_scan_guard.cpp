/*
 * An event filter on the whole application that gives number-only line edits a ScanBurstWatch when
 * they are polished or focused. From then on the watch does the refusing; the guard supplies its
 * clock and the snack bar message, and lets the events it sees continue.
 */
#include "core/widgets/number_field_scan_guard.h"

#include "core/widgets/app_snack_bar.h"
#include "core/widgets/scan_burst_watch.h"

#include <QApplication>
#include <QLineEdit>

#include <chrono>

namespace morvado {

namespace {

bool takesOnlyANumber(const QLineEdit* field) {
  const Qt::InputMethodHints hints = field->inputMethodHints();
  if (!(hints & (Qt::ImhFormattedNumbersOnly | Qt::ImhDigitsOnly))) return false;
  return !(hints & Qt::ImhSensitiveData) && field->echoMode() == QLineEdit::Normal;
}

}  // namespace

const QString NumberFieldScanGuard::kRefusedMessage =
    QStringLiteral("That was a scanned code, not a number: type the number by hand");

NumberFieldScanGuard::NumberFieldScanGuard(std::shared_ptr<Clock> clock, QObject* owner)
    : QObject(owner), clock_(std::move(clock)) {
  qApp->installEventFilter(this);
}

NumberFieldScanGuard::~NumberFieldScanGuard() { qApp->removeEventFilter(this); }

// A field is watched from when it is first shown or focused, before any key can reach it.
bool NumberFieldScanGuard::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Polish && event->type() != QEvent::FocusIn) return false;
  auto* field = qobject_cast<QLineEdit*>(watched);
  if (field == nullptr || !takesOnlyANumber(field)) return false;
  // Focus comes back many times, so a field that already has a watch, from here or from its owner,
  // gets no second one. ScanBurstWatch declares no Q_OBJECT, hence dynamic_cast.
  for (QObject* child : field->children()) {
    if (dynamic_cast<ScanBurstWatch*>(child) != nullptr) return false;
  }
  auto* watch = new ScanBurstWatch(field, clock_);
  watch->refuseScans(
      [](const QString&) { showAppSnackBar(kRefusedMessage, kSnackBarError, std::chrono::seconds(4)); });
  return false;
}

}  // namespace morvado
