// SnackBar: the short message at the bottom of the window, in the theme's
// look (floating, rounded, white 12 px text, a close button). The app shows
// one through showAppSnackBar(); this is the widget itself.
#pragma once

#include <QColor>
#include <QFrame>
#include <QString>

#include <functional>

class QLabel;
class QToolButton;

namespace morvado {

class SnackBar : public QFrame {
  Q_OBJECT

 public:
  // An invalid `background` takes the theme's snack-bar colour.
  SnackBar(const QString& message, const QColor& background, QWidget* parent = nullptr);

  QString message() const;
  QColor background() const;
  // A text button before the close button ("View"); pressing it runs `onPressed`
  // and closes the bar.
  void setAction(const QString& label, std::function<void()> onPressed);
  QString actionLabel() const;
  void triggerAction();
  // A white Material icon before the text ("room_service").
  void setLeadingIcon(const QString& name, int size);
  QString leadingIcon() const;
  // At most this wide, centred; 0 takes the window's width.
  void setMaxWidth(int width) { maxWidth_ = width; }
  int maxWidth() const { return maxWidth_; }

 signals:
  void closeRequested();

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void followTheme();

  QColor background_;
  QLabel* text_;
  QToolButton* action_ = nullptr;
  std::function<void()> onAction_;
  QToolButton* close_;
  QLabel* icon_ = nullptr;
  int maxWidth_ = 0;
};

}  // namespace morvado
