// The register's status bar: printer, bills completed this run, the scanner,
// the open cash shift, the signed-in staff member, parked bills, the cart's
// quantity and the mode. Its chips are built once and show changes in place; a
// chip that shows only at times exists only while it shows.
#pragma once

#include "core/providers/provider_container.h"
#include "features/billing/presentation/register_mode.h"

#include <QWidget>

#include <functional>

namespace morvado {

class StatusChip;
class OptionalStatusChip;

class RegisterStatusBar : public QWidget {
 public:
  RegisterStatusBar(ProviderContainer& container, std::function<void()> openPrinter, QWidget* parent = nullptr);

  void show(BillingMode mode, bool compact);
  // The chip's label text by its name ("printerChip", "printsChip", "shiftChip", "staffChip",
  // "heldChip", "itemsChip", "modeChip").
  QString chipText(const QString& name) const;

 private:
  void refresh();
  void tapShift();

  ProviderContainer& container_;
  BillingMode mode_ = BillingMode::dashboard;
  bool compact_ = false;
  StatusChip* printer_;
  StatusChip* prints_;
  OptionalStatusChip* scanner_;
  OptionalStatusChip* shift_;
  OptionalStatusChip* staff_;
  StatusChip* held_;
  StatusChip* items_;
  StatusChip* modeTag_;
};

}  // namespace morvado
