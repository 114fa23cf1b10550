/*
 * An application-wide event filter remembers, for each dialog as it is shown, which widget held
 * the focus and which window lies under it. When that dialog is hidden the record is taken out,
 * and a zero timer hands it to giveFocusBack once control is back in the event loop. The filter
 * returns false on every path, so it observes events and never swallows them.
 */
#include "core/widgets/dialog_focus_return.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWindow>

namespace morvado {

namespace {

constexpr const char* kWatched = "focusReturnWatched";

bool isDialog(const QObject* object) {
  const auto* widget = qobject_cast<const QWidget*>(object);
  if (widget == nullptr || !widget->isWindow()) return false;
  const Qt::WindowType type = widget->windowType();
  return type == Qt::Dialog || type == Qt::Sheet;
}

}  // namespace

DialogFocusReturn::DialogFocusReturn(QObject* owner) : QObject(owner) { qApp->installEventFilter(this); }

DialogFocusReturn::~DialogFocusReturn() { qApp->removeEventFilter(this); }

// Shown and hidden by the app, not by the desktop (a window minimised with its dialogs).
bool DialogFocusReturn::eventFilter(QObject* watched, QEvent* event) {
  if ((event->type() != QEvent::Show && event->type() != QEvent::Hide) || event->spontaneous()) return false;
  if (!isDialog(watched)) return false;
  auto* dialog = static_cast<QWidget*>(watched);
  if (event->type() == QEvent::Show) {
    QWidget* focused = QApplication::focusWidget();
    // Focus already inside the dialog is no place to return to, so nothing is recorded.
    if (focused != nullptr && focused->window() == dialog) return false;
    QWidget* parent = dialog->parentWidget();
    returns_.insert(dialog, {focused, parent != nullptr ? parent->window() : nullptr});
    // The property stays on the widget, so a dialog shown five times still gets one connection.
    if (!dialog->property(kWatched).toBool()) {
      dialog->setProperty(kWatched, true);
      // The key is a bare pointer: an entry left behind could later match a new dialog at the same
      // address.
      connect(dialog, &QObject::destroyed, this, [this, dialog] { returns_.remove(dialog); });
    }
    return false;
  }
  // With no record this yields two null pointers, and giveFocusBack then finds no target and
  // stops.
  const Return back = returns_.take(dialog);
  // After the dialog's own hiding is done, and only where nothing else took the focus meanwhile.
  QTimer::singleShot(0, this, [this, back] { giveFocusBack(back.focus, back.window); });
  return false;
}

void DialogFocusReturn::giveFocusBack(QPointer<QWidget> to, QPointer<QWidget> window) {
  const QWindow* focusedWindow = QGuiApplication::focusWindow();
  if (focusedWindow != nullptr && focusedWindow->isVisible()) return;
  QWidget* target = to && to->isVisible() ? to->window() : window.data();
  if (target == nullptr || !target->isVisible()) return;
  target->activateWindow();
  if (to && to->isVisible() && to->isEnabled()) to->setFocus(Qt::ActiveWindowFocusReason);
}

}  // namespace morvado
