// Waits until the counter allows this phone: asks the register every three
// seconds and moves on by itself; a 401 means the counter denied or removed it.
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/subscription.h"
#include "core/utils/task.h"
#include "features/waiter/data/waiter_client.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;

namespace morvado {

class CircularProgressIndicator;
class MaterialIcon;
class WaiterPhoneBar;

class WaiterApprovalScreen : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::chrono::seconds kPollInterval{3};

  WaiterApprovalScreen(ProviderContainer& container, WaiterConnection connection, std::function<void()> onApproved,
                       std::function<void()> onUnpair, QWidget* parent = nullptr);

  QLabel* errorLabel() const { return error_; }
  WaiterPhoneBar* bar() const { return bar_; }
  bool firstCheckRunning() const { return firstCheck_; }

 private:
  static Task<void> check(QPointer<WaiterApprovalScreen> self, std::shared_ptr<WaiterClient> client);
  void poll();
  void showWaiting(const std::optional<QString>& error);

  std::shared_ptr<WaiterClient> client_;
  std::function<void()> onApproved_;
  std::function<void()> onUnpair_;
  Subscription timer_;
  bool firstCheck_ = true;
  bool done_ = false;
  WaiterPhoneBar* bar_;
  CircularProgressIndicator* checking_;
  MaterialIcon* hourglass_;
  QLabel* error_;
};

}  // namespace morvado
