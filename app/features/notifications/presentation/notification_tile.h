// One notice in the notification centre: its kind's badge, the title (bold
// while unread), the body and age, a dot while unread and a close button.
// A tap opens the notice; a swipe sideways past 40 % of the width, over a red
// background, dismisses it as the close button does.
#pragma once

#include "core/database/generated/app_notifications_table.h"

#include <QDateTime>
#include <QPoint>
#include <QWidget>

#include <cstdint>
#include <optional>

class QLabel;
class QToolButton;

namespace morvado {

class NotificationTile : public QWidget {
  Q_OBJECT

 public:
  NotificationTile(const AppNotification& notice, bool dark, const QDateTime& now, QWidget* parent = nullptr);

  std::int64_t noticeId() const { return id_; }
  QLabel* title() const { return title_; }
  QLabel* subtitle() const { return subtitle_; }
  // Shown only while unread.
  QWidget* unreadDot() const { return dot_; }
  QToolButton* dismissButton() const { return dismiss_; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  void openRequested();
  void dismissRequested();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void slideTo(int offset);

  std::int64_t id_;
  QWidget* content_;
  QLabel* title_;
  QLabel* subtitle_;
  QWidget* dot_;
  QToolButton* dismiss_;
  std::optional<QPoint> pressedAt_;
  bool swiping_ = false;
  int offset_ = 0;
};

}  // namespace morvado
