// The notification centre ("/notifications"): the notices the user sees,
// newest first, to open, dismiss and mark read, with "Mark all read" and the
// menu of the two notification preferences and "Clear read notifications".
// Opening it brings the stock notices up to date; everything else follows the
// providers of the feed.
//
//   auto* centre = new NotificationsScreen(container, {.go = goTo, .push = pushTo});
#pragma once

#include "core/providers/provider_container.h"
#include "features/notifications/presentation/notification_look.h"

#include <QWidget>

#include <vector>

class QAction;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace morvado {

class NotificationTile;

class NotificationsScreen : public QWidget {
  Q_OBJECT

 public:
  NotificationsScreen(ProviderContainer& container, NotificationNavigation navigation, QWidget* parent = nullptr);

  enum class Shown { loading, error, empty, list };
  Shown shown() const { return shown_; }
  QPushButton* markAllReadButton() const { return markAllRead_; }
  QToolButton* settingsButton() const { return settings_; }
  QAction* stockAlertsEntry() const { return stockAlerts_; }
  QAction* popupsEntry() const { return popups_; }
  QAction* clearReadEntry() const { return clearRead_; }
  const std::vector<NotificationTile*>& tiles() const { return tiles_; }
  // The text in place of the list (the failure, the empty heading); empty with a list.
  QString statusText() const;

 private:
  void rebuild();
  QWidget* buildList(const std::vector<AppNotification>& notices);
  QWidget* buildEmpty();
  QWidget* buildCentred(const QString& text);
  void open(const AppNotification& notice);
  void dismiss(std::int64_t id);
  void followPrefs();

  ProviderContainer& container_;
  NotificationNavigation navigation_;
  QPushButton* markAllRead_;
  QToolButton* settings_;
  QAction* stockAlerts_;
  QAction* popups_;
  QAction* clearRead_;
  QVBoxLayout* column_;
  QWidget* body_ = nullptr;
  QLabel* status_ = nullptr;
  std::vector<NotificationTile*> tiles_;
  Shown shown_ = Shown::loading;
};

}  // namespace morvado
