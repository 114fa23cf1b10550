// A screen's own message area: snack bars over the screen, one at a time, a
// new one waiting behind the one shown instead of replacing it, all gone with
// the screen. The app-wide bar (app_snack_bar.h) is for messages that outlive
// their screen; these are for a screen's own buttons.
//
//   ScreenSnackBars::install(this, clock);                              // the screen, once
//   ScreenSnackBars::of(button, clock)->show("KOT #4 sent", green, 3s);  // a widget on it
#pragma once

#include "core/utils/clock.h"
#include "core/utils/subscription.h"
#include "core/widgets/snack_bar.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <deque>
#include <memory>
#include <vector>

namespace morvado {

class ScreenSnackBars : public QObject {
  Q_OBJECT

 public:
  // The screen's bars; `screen` owns them.
  static ScreenSnackBars* install(QWidget* screen, std::shared_ptr<Clock> clock);
  // The bars of the screen `widget` is on: the nearest ancestor's that has
  // them, else its window's (installed then).
  static ScreenSnackBars* of(QWidget* widget, std::shared_ptr<Clock> clock);

  // Shown now when no bar shows, else once those before it have gone; a
  // duration of zero keeps it until it is closed.
  void show(const QString& message, const QColor& background, std::chrono::milliseconds duration,
            std::vector<SnackBarAction> actions = {});
  SnackBar* current() const { return current_; }
  int waiting() const { return static_cast<int>(waiting_.size()); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ScreenSnackBars(QWidget* screen, std::shared_ptr<Clock> clock);
  void next();

  struct Message {
    QString text;
    QColor background;
    std::chrono::milliseconds duration;
    std::vector<SnackBarAction> actions;
  };
  QWidget* screen_;
  std::shared_ptr<Clock> clock_;
  QPointer<SnackBar> current_;
  std::deque<Message> waiting_;
  Subscription shownFor_;
};

}  // namespace morvado
