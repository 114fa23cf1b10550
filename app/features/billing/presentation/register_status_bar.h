// The register's status bar: printer, bills completed this run, the scanner,
// the signed-in staff member, parked bills, the cart's quantity and the mode.
#pragma once

#include "core/providers/provider_container.h"
#include "features/billing/presentation/register_mode.h"

#include <QWidget>

#include <functional>

namespace morvado {

class RegisterStatusBar : public QWidget {
 public:
  RegisterStatusBar(ProviderContainer& container, std::function<void()> openPrinter, QWidget* parent = nullptr);

  void show(BillingMode mode, bool compact);
  // The chip's label text by its name ("printerChip", "printsChip", "staffChip", "heldChip",
  // "itemsChip", "modeChip")..
  QString chipText(const QString& name) const;

 private:
  void rebuild();

  ProviderContainer& container_;
  std::function<void()> openPrinter_;
  BillingMode mode_ = BillingMode::dashboard;
  bool compact_ = false;
};

}  // namespace morvado
