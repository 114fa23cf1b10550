// The register's estimate choices, as a sheet at the foot of the window:
// a new estimate, the cart saved as one, or the saved estimates.
//
//   showEstimateSheet(this, container);   // register_dialogs.h
#pragma once

#include "core/providers/provider_container.h"

#include <QDialog>

class QPushButton;

namespace morvado {

class EstimateSheet : public QDialog {
  Q_OBJECT

 public:
  // Reads the cart once, as it is now.
  EstimateSheet(ProviderContainer& container, QWidget* host);

  QPushButton* entry(const QString& name) const;

 private:
  QPushButton* addEntry(const QString& name, const QString& title, const QString& detail, bool enabled);
  void leaveFor(const QString& location, bool replacing);

  ProviderContainer& container_;
};

}  // namespace morvado
