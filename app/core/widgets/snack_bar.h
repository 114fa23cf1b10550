// SnackBar: the short message at the bottom of the window, in the theme's
// look (floating, rounded, white 12 px text, a close button). The app shows
// one through showAppSnackBar(); this is the widget itself.
#pragma once

#include <QColor>
#include <QFrame>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QLabel;
class QProgressBar;
class QToolButton;

namespace morvado {

// A text button of a bar: pressing it runs `onPressed` and closes the bar.
struct SnackBarAction {
  QString label;
  std::function<void()> onPressed;
};

class SnackBar : public QFrame {
  Q_OBJECT

 public:
  // An invalid `background` takes the theme's snack-bar colour.
  SnackBar(const QString& message, const QColor& background, QWidget* parent = nullptr);

  QString message() const;
  // Replaces the text in place, as work that the bar follows goes on.
  void setMessage(const QString& message);
  // A bar under the text: filled to `done` of `total`, or a busy indicator while the total is not known (0).
  void showProgress(qint64 done, qint64 total);
  // The bar under the text; none until showProgress().
  QProgressBar* progress() const { return progress_; }
  // Takes the bar off the window and repaints what it and its shadow covered; the bar is deleted later.
  void dismiss();
  QColor background() const;
  // A text button before the close button ("View"); pressing it runs `onPressed`
  // and closes the bar. Set again, it replaces the first action.
  void setAction(const QString& label, std::function<void()> onPressed, const QColor& colour = Qt::white);
  // One more text button, after those before it ("Retry", then "Mark as sent").
  void addAction(const QString& label, std::function<void()> onPressed, const QColor& colour = Qt::white);
  QString actionLabel() const;
  QStringList actionLabels() const;
  void triggerAction();
  // Presses the action of that label, as a click does; false when there is none.
  bool triggerAction(const QString& label);
  // A Material icon before the text ("room_service"), white unless told otherwise.
  void setLeadingIcon(const QString& name, int size, const QColor& colour = Qt::white);
  // The message as plain text in at most `lines` lines, the last ending in "…"
  // when it needs more: for texts that come from data (an item's name).
  void clampMessage(int lines);
  QString leadingIcon() const;
  // At most this wide, centred; 0 takes the window's width.
  void setMaxWidth(int width) { maxWidth_ = width; }
  int maxWidth() const { return maxWidth_; }
  // Floating above the bottom edge of its parent, inset from its sides.
  void placeAtBottom();

 signals:
  void closeRequested();

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void followTheme();

  QColor background_;
  class MessageText;
  MessageText* text_;
  struct Action {
    QToolButton* button;
    std::function<void()> onPressed;
  };
  std::vector<Action> actions_;
  QToolButton* close_;
  QLabel* icon_ = nullptr;
  QProgressBar* progress_ = nullptr;
  int maxWidth_ = 0;
};

}  // namespace morvado
