// The app of a device that runs as a waiter phone of another register: its
// own root, outside the register's routes, shell and staff lock. It shows the
// one phone screen that fits the saved connection (connect, approval,
// sign-in, tables) and is the only writer of that connection.
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/task.h"
#include "features/waiter/data/waiter_connection.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <optional>

namespace morvado {

class WaiterApp : public QWidget {
  Q_OBJECT

 public:
  explicit WaiterApp(ProviderContainer& container, QWidget* parent = nullptr);

  // The screen shown now (the progress page while the connection is read).
  QWidget* current() const { return current_; }
  const std::optional<WaiterConnection>& connection() const { return connection_; }

  // Saves the connection (none forgets it), then shows what follows from it.
  Task<void> setConnection(std::optional<WaiterConnection> connection);

 private:
  static Task<void> start(QPointer<WaiterApp> self);
  static Task<void> store(QPointer<WaiterApp> self, std::shared_ptr<Preferences> preferences,
                          std::shared_ptr<SecureStorage> secureStorage, std::optional<WaiterConnection> connection);
  void showScreen();
  QWidget* build();
  // What the shown screen was made for: a change of it means a fresh screen.
  QString screenKey() const;

  ProviderContainer& container_;
  bool loading_ = true;
  std::optional<WaiterConnection> connection_;
  QSet<QString> approved_;
  QPointer<QWidget> current_;
  QString currentKey_;
};

}  // namespace morvado
