// A register on a fresh folder with a fake clock, for the staff tests: members
// added through the repository, or written as an older register left them.
#pragma once

#include "core/database/app_database.h"
#include "core/database/generated/staff_users_table.h"
#include "core/providers/core_providers.h"
#include "core/providers/provider_container.h"
#include "features/staff/data/staff_repository.h"
#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/temp_app_folder.h"

#include <memory>
#include <vector>

namespace morvado::testing {

inline std::vector<ProviderOverride> staffOverrides(const TempAppFolder& folder, std::shared_ptr<FakeClock> clock) {
  std::vector<ProviderOverride> overrides = folder.overrides();
  overrides.push_back(clockProvider.overrideWithValue(std::shared_ptr<Clock>(std::move(clock))));
  return overrides;
}

struct StaffFixture {
  explicit StaffFixture(std::vector<ProviderOverride> more = {}) : container(withMore(staffOverrides(folder, clock), std::move(more))) {
    await(container.read(preferencesProvider)->load());
  }
  ~StaffFixture() {
    // Lets the last writes answer before the folder goes; a test may have closed the database.
    try {
      await(db()->select(db()->staffUsers()).get());
    } catch (const std::exception&) {
    }
  }

  std::shared_ptr<AppDatabase> db() { return container.read(appDatabaseProvider); }
  std::shared_ptr<StaffRepository> staff() { return container.read(staffRepositoryProvider); }

  std::int64_t add(const QString& name, const QString& pin, StaffUserRole role = StaffUserRole::cashier) {
    return await(staff()->add({.name = name, .pin = pin, .role = role}));
  }
  // A row as written outside the repository: the stored hash exactly as given.
  std::int64_t addStored(const QString& name, const QString& pinHash, const QString& role, bool active = true) {
    return await(db()->insert(db()->staffUsers(),
                              StaffUsersCompanion::insert(name, pinHash, {.role = role, .isActive = active})));
  }
  StaffUser row(std::int64_t id) {
    const StaffUsersTable& table = db()->staffUsers();
    return await(db()->select(table).where(table.id.equals(id)).getSingle());
  }

  TempAppFolder folder;
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  ProviderContainer container;

 private:
  static std::vector<ProviderOverride> withMore(std::vector<ProviderOverride> overrides, std::vector<ProviderOverride> more) {
    for (ProviderOverride& extra : more) overrides.push_back(std::move(extra));
    return overrides;
  }
};

}  // namespace morvado::testing
