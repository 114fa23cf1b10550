#include "features/staff/presentation/staff_lock_gate.h"

#include <QVBoxLayout>

namespace morvado {

StaffLockGate::StaffLockGate(ProviderContainer&, QWidget* child, QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(child);
}

}  // namespace morvado
