// The counter's question when a phone or kitchen screen has just paired:
// "Allow" lets it see the menu and tables and send orders (a manager's step
// while staff PIN login is on), "Deny" removes it. It closes only through its
// buttons, and acts on the device as it is when the button is pressed.
#pragma once

#include "core/providers/provider_container.h"
#include "features/waiter/data/waiter_device.h"

#include <QDialog>
#include <QPushButton>

namespace morvado {

class WaiterApprovalDialog : public QDialog {
  Q_OBJECT

 public:
  WaiterApprovalDialog(ProviderContainer& container, WaiterDevice device, QWidget* parent = nullptr);

  QPushButton* allowButton() const { return allow_; }
  QPushButton* denyButton() const { return deny_; }
  const WaiterDevice& device() const { return device_; }

  // Escape does not answer the question.
  void reject() override {}

 private:
  ProviderContainer& container_;
  WaiterDevice device_;
  QPushButton* allow_;
  QPushButton* deny_;
};

}  // namespace morvado
