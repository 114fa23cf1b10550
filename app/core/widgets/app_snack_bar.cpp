/*
 * Shows one message bar at a time through a single messenger that the whole app reaches by a
 * global pointer. showAppSnackBar() posts to the UI thread, where the messenger takes down the old
 * bar, picks the window to show the new one over and, for a timed message, starts the closing
 * timer.
 */
#include "core/widgets/app_snack_bar.h"

#include "core/logging/app_log.h"
#include "core/utils/ui_thread.h"
#include "core/widgets/app_theme.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace morvado {

// The QPointer turns null by itself when the host window deletes its messenger, and
// showAppSnackBar() then drops its messages.
QPointer<SnackBarMessenger>& scaffoldMessengerKey() {
  static QPointer<SnackBarMessenger> messenger;
  return messenger;
}

SnackBarMessenger* SnackBarMessenger::install(QWidget* host, std::shared_ptr<Clock> clock) {
  auto* messenger = new SnackBarMessenger(host, std::move(clock));
  scaffoldMessengerKey() = messenger;
  return messenger;
}

SnackBarMessenger::SnackBarMessenger(QWidget* host, std::shared_ptr<Clock> clock)
    : QObject(host), host_(host), clock_(std::move(clock)) {
  host_->installEventFilter(this);
}

void SnackBarMessenger::show(const QString& message, const QColor& background, std::chrono::milliseconds duration) {
  present(message, background, Over::front);
  // The timer starts after present(), because the hideCurrent() in there cancels closing_ and
  // would take a new timer with it.
  closing_ = clock_->singleShot(duration, [this] { hideCurrent(); });
}

void SnackBarMessenger::showUntilClosed(const QString& message, const QColor& background, Over where) {
  present(message, background, where);
}

void SnackBarMessenger::present(const QString& message, const QColor& background, Over where) {
  hideCurrent();
  QWidget* over = where == Over::front ? frontWindow() : host_;
  // The host has had its filter since construction. Installing the same filter twice on one window
  // does not make it run twice.
  if (over != host_) over->installEventFilter(this);
  current_ = new SnackBar(message, background, over);
  connect(current_, &SnackBar::closeRequested, this, &SnackBarMessenger::hideCurrent);
  place();
  current_->show();
  current_->raise();
}

void SnackBarMessenger::hideCurrent() {
  // Cancelled first, so that the timer of an earlier bar cannot close the one replacing it.
  closing_.cancel();
  if (current_) current_->dismiss();
  current_ = nullptr;
}

bool SnackBarMessenger::eventFilter(QObject* watched, QEvent* event) {
  // Filters stay on earlier modal windows, so only the window holding the bar counts.
  if (event->type() == QEvent::Resize && current_ && watched == current_->parentWidget()) place();
  return QObject::eventFilter(watched, event);
}

// A page or dialog that is a window of its own, in front of the app's window,
// shows the message itself; under it the message could not be seen.
QWidget* SnackBarMessenger::frontWindow() const {
  QWidget* modal = QApplication::activeModalWidget();
  return modal != nullptr && modal->isVisible() ? modal : host_;
}

// Floating above the bottom edge, inset from the window's sides.
void SnackBarMessenger::place() {
  if (current_) current_->placeAtBottom();
}

void showAppSnackBar(const QString& message, const QColor& background, std::chrono::milliseconds duration,
                     std::vector<SnackBarAction> actions) {
  // The lambda runs after the caller has returned, so it holds copies instead of the references.
  postToUi([message, background, duration, actions = std::move(actions)] {
    try {
      QPointer<SnackBarMessenger> messenger = scaffoldMessengerKey();
      if (!messenger) return;
      if (duration > std::chrono::milliseconds::zero()) {
        messenger->show(message, background, duration);
      } else {
        messenger->showUntilClosed(message, background);
      }
      // The buttons are added to a bar already placed and change its size, hence the second
      // place().
      if (SnackBar* bar = messenger->current()) {
        for (const SnackBarAction& action : actions) bar->addAction(action.label, action.onPressed);
        messenger->place();
      }
    } catch (...) {
      AppLog::w(QStringLiteral("Could not show snackbar"), std::current_exception(), StackTrace::current());
    }
  });
}

}  // namespace morvado
