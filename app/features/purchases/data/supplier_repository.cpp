#include "features/purchases/data/supplier_repository.h"

#include "core/database/select_query.h"

namespace morvado {

namespace {

using tables::suppliers;

Task<std::vector<Supplier>> readActive(DatabaseExecutor db) {
  Task<std::vector<Supplier>> reading =
      db.select(suppliers()).where(suppliers().isActive.equals(true)).orderBy({suppliers().name.asc()}).get();
  co_return co_await std::move(reading);
}

Task<std::optional<Supplier>> addNamed(DatabaseExecutor db, QString name) {
  Task<std::int64_t> inserting = db.insert(suppliers(), SuppliersCompanion::insert(name));
  const std::int64_t id = co_await std::move(inserting);
  Task<std::optional<Supplier>> reading = db.select(suppliers()).where(suppliers().id.equals(id)).getSingleOrNull();
  co_return co_await std::move(reading);
}

}  // namespace

Task<std::vector<Supplier>> SupplierRepository::activeSuppliers() const { return readActive(db_); }

Task<std::optional<Supplier>> SupplierRepository::add(QString name) const { return addNamed(db_, std::move(name)); }

}  // namespace morvado
