// The bell of the dashboard's header: a ringing bell with the unread count as
// a badge ("99+" from 100 on), an empty bell without a badge when all is read.
// Pressing it opens the notification centre.
//
//   header->addWidget(new NotificationBell(container, [push] { push(notificationsLocation()); }, header));
#pragma once

#include "core/providers/provider_container.h"

#include <QToolButton>

#include <functional>

class QLabel;

namespace morvado {

class NotificationBell : public QToolButton {
  Q_OBJECT

 public:
  NotificationBell(ProviderContainer& container, std::function<void()> open, QWidget* parent = nullptr);

  QLabel* badge() const { return badge_; }
  // The Material icon shown.
  const QString& iconName() const { return iconName_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void showCount(int unread);
  void placeBadge();

  ProviderContainer& container_;
  QLabel* badge_;
  QString iconName_;
};

}  // namespace morvado
