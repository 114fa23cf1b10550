// SupplierRepository: the suppliers the reorder of low stock chooses from,
// and a new one added by name when there is none yet.
//
//   std::vector<Supplier> active = co_await repository->activeSuppliers();
#pragma once

#include "core/database/app_database.h"
#include "core/database/generated/suppliers_table.h"
#include "core/providers/provider.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace morvado {

class SupplierRepository {
 public:
  explicit SupplierRepository(DatabaseExecutor db) : db_(std::move(db)) {}

  // The active suppliers by name.
  Task<std::vector<Supplier>> activeSuppliers() const;
  // Adds an active supplier and reads it back.
  Task<std::optional<Supplier>> add(QString name) const;

 private:
  DatabaseExecutor db_;
};

inline const Provider<std::shared_ptr<SupplierRepository>> supplierRepositoryProvider{
    "supplierRepositoryProvider",
    [](Ref& ref) { return std::make_shared<SupplierRepository>(*ref.watch(appDatabaseProvider)); }};

}  // namespace morvado
