// The app-wide snack bar. The root of the app installs one messenger over its
// window; from then on any code, with or without a screen of its own, shows
// a message through showAppSnackBar(). The newest message replaces the one
// showing. A modal page or dialog in front of the window (the checkout page)
// shows it instead, so a page's message is seen on the page. Before a
// messenger is installed, messages are dropped.
//
//   SnackBarMessenger::install(window, ref.read(clockProvider));   // the root, once
//   showAppSnackBar(QStringLiteral("Saved to ") + path, kSnackBarGreen);
#pragma once

#include "core/utils/clock.h"
#include "core/utils/subscription.h"
#include "core/widgets/snack_bar.h"

#include <QColor>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <memory>
#include <vector>

namespace morvado {

// The background of confirmations ("Saved to …").
inline const QColor kSnackBarGreen{0x2E, 0x7D, 0x32};
// The background of failures ("… could not be saved").
inline const QColor kSnackBarError{0xC6, 0x28, 0x28};

class SnackBarMessenger : public QObject {
  Q_OBJECT

 public:
  // Shows snack bars over `host`, which owns the messenger; it becomes the app's messenger.
  static SnackBarMessenger* install(QWidget* host, std::shared_ptr<Clock> clock);

  // Over the modal page or dialog in front, where its own messages belong; or over the app's window, for a notice
  // that has nothing to do with the dialog and must not cover its buttons.
  enum class Over { front, appWindow };

  void show(const QString& message, const QColor& background, std::chrono::milliseconds duration);
  // Stays until its close button or action is pressed, or another message replaces it.
  void showUntilClosed(const QString& message, const QColor& background, Over over = Over::front);
  void hideCurrent();
  SnackBar* current() const { return current_; }
  // Places the bar again, after its width or content changed.
  void place();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  SnackBarMessenger(QWidget* host, std::shared_ptr<Clock> clock);
  void present(const QString& message, const QColor& background, Over over);
  QWidget* frontWindow() const;

  QWidget* host_;
  std::shared_ptr<Clock> clock_;
  QPointer<SnackBar> current_;
  Subscription closing_;
};

// The messenger installed by the app; empty before the app shows one.
QPointer<SnackBarMessenger>& scaffoldMessengerKey();

// Shows `message` at the next turn of the event loop, with the text buttons
// given; a duration of zero shows it until it is closed. Never throws.
void showAppSnackBar(const QString& message, const QColor& background,
                     std::chrono::milliseconds duration = std::chrono::seconds(3),
                     std::vector<SnackBarAction> actions = {});

}  // namespace morvado
