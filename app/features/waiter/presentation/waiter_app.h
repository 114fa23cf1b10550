// The app of a device that runs as a waiter phone of another register. The
// waiter link arrives with its own subsystem; until then this page says what
// the device is and offers the way back to the register.
#pragma once

#include "core/providers/provider_container.h"

#include <QPushButton>
#include <QWidget>

namespace morvado {

class WaiterApp : public QWidget {
  Q_OBJECT

 public:
  explicit WaiterApp(ProviderContainer& container, QWidget* parent = nullptr);

  QPushButton* leaveButton() const { return leave_; }

 private:
  QPushButton* leave_;
};

}  // namespace morvado
