// The waiter phone's first screen while it has no register: find one on the
// Wi-Fi or type its address, enter the pairing code shown there, connect.
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/task.h"
#include "features/waiter/data/waiter_client.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace morvado {

class CircularProgressIndicator;
class WaiterPhoneBar;

class WaiterConnectScreen : public QWidget {
  Q_OBJECT

 public:
  using OnConnected = std::function<Task<void>(WaiterConnection)>;

  WaiterConnectScreen(ProviderContainer& container, OnConnected onConnected, QWidget* parent = nullptr);

  QLineEdit* addressField() const { return address_; }
  QLineEdit* codeField() const { return code_; }
  QPushButton* connectButton() const { return connect_; }
  QPushButton* searchButton() const { return search_; }
  QLabel* errorLabel() const { return error_; }
  QLabel* noneFoundLabel() const { return noneFound_; }
  WaiterPhoneBar* bar() const { return bar_; }
  // The cards of the last search, in the order found.
  QList<QPushButton*> registerCards() const;
  bool busy() const { return busy_; }

 private:
  static Task<void> runSearch(QPointer<WaiterConnectScreen> self, std::shared_ptr<Clock> clock,
                              WaiterPhoneNetwork network);
  static Task<void> runConnect(QPointer<WaiterConnectScreen> self, QString address, QString code, QString device,
                               std::shared_ptr<Clock> clock, quint16 port, OnConnected onConnected);
  void search();
  void connectToRegister();
  void showError(const std::optional<QString>& error);
  void setBusy(bool busy);
  void showFound();

  ProviderContainer& container_;
  OnConnected onConnected_;
  WaiterPhoneBar* bar_;
  QPushButton* search_;
  CircularProgressIndicator* searching_;
  QLabel* noneFound_;
  QVBoxLayout* cards_;
  QLineEdit* address_;
  QLineEdit* code_;
  QLabel* error_;
  QPushButton* connect_;
  CircularProgressIndicator* connecting_;
  std::vector<FoundRegister> found_;
  bool searched_ = false;
  bool busy_ = false;
};

// The name the register shows for this phone: its host name, else "Waiter phone".
QString waiterDeviceName();

}  // namespace morvado
