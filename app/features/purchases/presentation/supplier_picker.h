// Asks which supplier to order from: the active suppliers by name, or, with
// none yet, the supplier form for a new one, which is saved and given back.
//
//   std::optional<Supplier> supplier = co_await showSupplierPicker(screen, container);
#pragma once

// moc cannot read the coroutine headers; it needs none of their names.
#ifndef Q_MOC_RUN
#include "core/utils/task.h"
#endif

#include "core/database/generated/suppliers_table.h"
#include "core/providers/provider_container.h"

#include <QDialog>
#include <QPointer>

#include <optional>
#include <vector>

class QListWidget;

namespace morvado {

class SupplierChoiceDialog : public QDialog {
  Q_OBJECT

 public:
  SupplierChoiceDialog(std::vector<Supplier> suppliers, QWidget* parent = nullptr);
  std::optional<Supplier> chosen() const { return chosen_; }
  QListWidget* list() const { return list_; }

 private:
  std::vector<Supplier> suppliers_;
  std::optional<Supplier> chosen_;
  QListWidget* list_;
};

Task<std::optional<Supplier>> showSupplierPicker(QPointer<QWidget> context, ProviderContainer* container);

}  // namespace morvado
