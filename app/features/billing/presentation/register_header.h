// The register's header: the title, the tables button, the mode and price
// switches, the shortcut help, recent bills and the printer.
#pragma once

#include "core/providers/provider_container.h"
#include "features/billing/presentation/register_mode.h"

#include <QWidget>

#include <functional>

namespace morvado {

struct RegisterHeaderActions {
  std::function<void(BillingMode)> setMode;
  std::function<void()> goToTables;
  std::function<void()> showShortcuts;
  std::function<void()> openPrinter;
};

class RegisterHeader : public QWidget {
 public:
  RegisterHeader(ProviderContainer& container, RegisterHeaderActions actions, QWidget* parent = nullptr);

  void show(BillingMode mode, bool compact);

 private:
  void rebuild();

  ProviderContainer& container_;
  RegisterHeaderActions actions_;
  BillingMode mode_ = BillingMode::dashboard;
  bool compact_ = false;
};

}  // namespace morvado
