// The question before the register's whole cart is cleared.
//
//   showClearCartDialog(this, container);   // register_dialogs.h
#pragma once

#include "core/providers/provider_container.h"

#include <QDialog>

namespace morvado {

class ClearCartDialog : public QDialog {
  Q_OBJECT

 public:
  ClearCartDialog(ProviderContainer& container, int lineCount, QWidget* host);

  // Clears the cart (customer and table too) and closes.
  void clear();

 private:
  ProviderContainer& container_;
};

}  // namespace morvado
