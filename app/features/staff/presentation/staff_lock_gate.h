// Lays the staff PIN pad over the whole app while staff login is on and
// nobody is signed in. Staff login arrives with the staff subsystem; until
// then the gate shows its child as it is.
#pragma once

#include "core/providers/provider_container.h"

#include <QWidget>

namespace morvado {

class StaffLockGate : public QWidget {
  Q_OBJECT

 public:
  StaffLockGate(ProviderContainer& container, QWidget* child, QWidget* parent = nullptr);
};

}  // namespace morvado
