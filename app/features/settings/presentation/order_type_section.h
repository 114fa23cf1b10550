// "Order type": asking for dine-in, takeaway or delivery, and returning to the
// tables after a table bill is paid.
#pragma once

#include "core/providers/provider_container.h"

#include <QWidget>

namespace morvado {

class SwitchTile;

class OrderTypeSection : public QWidget {
  Q_OBJECT

 public:
  explicit OrderTypeSection(ProviderContainer& container, QWidget* parent = nullptr);

 private:
  void refresh();

  ProviderContainer& container_;
  SwitchTile* ask_;
  SwitchTile* backToTables_;
};

}  // namespace morvado
