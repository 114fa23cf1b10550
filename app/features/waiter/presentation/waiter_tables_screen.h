// The waiter phone's home: the register's tables as cards with their state
// and running total, kept current every eight seconds, each opening the
// order screen. Polling stops while an order screen is open.
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/subscription.h"
#include "core/utils/task.h"
#include "features/waiter/data/waiter_client.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QStackedLayout;

namespace morvado {

class CircularProgressIndicator;
class CardGrid;
class WaiterOrderScreen;
class WaiterPhoneBar;

class WaiterTablesScreen : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::chrono::seconds kPollInterval{8};

  WaiterTablesScreen(ProviderContainer& container, WaiterConnection connection, std::function<void()> onSignOut,
                     std::function<void()> onUnpair, QWidget* parent = nullptr);

  const std::optional<WaiterMenu>& menu() const { return menu_; }
  QList<QPushButton*> tableCards() const;
  QWidget* errorBanner() const { return banner_; }
  QLabel* errorLabel() const { return bannerText_; }
  QLabel* emptyLabel() const { return empty_; }
  WaiterPhoneBar* bar() const { return bar_; }
  // The order screen while one is open.
  WaiterOrderScreen* orderScreen() const;

  void loadMenu();
  // What a successful menu read shows.
  void showMenu(WaiterMenu menu);
  void refreshTables();
  void open(const WaiterTable& table);

 private:
  static Task<void> runLoadMenu(QPointer<WaiterTablesScreen> self, std::shared_ptr<WaiterClient> client);
  static Task<void> runRefreshTables(QPointer<WaiterTablesScreen> self, std::shared_ptr<WaiterClient> client);
  void onError(const WaiterApiException& error);
  void startPolling();
  void showTables();
  QPushButton* tableCard(const WaiterTable& table);

  ProviderContainer& container_;
  std::shared_ptr<WaiterClient> client_;
  std::function<void()> onSignOut_;
  std::function<void()> onUnpair_;
  std::optional<WaiterMenu> menu_;
  std::vector<WaiterTable> tables_;
  std::optional<QString> error_;
  Subscription timer_;

  QStackedLayout* pages_;
  WaiterPhoneBar* bar_;
  QWidget* banner_;
  QLabel* bannerText_;
  CircularProgressIndicator* loading_;
  QLabel* empty_;
  CardGrid* grid_;
  QWidget* gridScroll_;
  QPointer<WaiterOrderScreen> order_;
};

}  // namespace morvado
