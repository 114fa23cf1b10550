// CustomerRepository: the shop's customers as billing looks them up.
//
//   std::optional<Customer> asha = co_await repository->findByPhone(QStringLiteral("98450 12345"));
//
// Database errors reach the caller.
#pragma once

#include "core/database/app_database.h"
#include "core/database/generated/customers_table.h"
#include "core/providers/provider.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace morvado {

class CustomerRepository {
 public:
  explicit CustomerRepository(std::shared_ptr<AppDatabase> database) : database_(std::move(database)) {}

  Task<std::optional<Customer>> getById(std::int64_t id) const;
  // Blanks, "-", "(" and ")" do not count, in the phone given or the ones
  // stored; none when nothing else is left. The first customer that matches.
  Task<std::optional<Customer>> findByPhone(QString phone) const;

  // The phone without blanks, "-", "(" and ")".
  static QString cleanPhone(const QString& phone);

 private:
  std::shared_ptr<AppDatabase> database_;
};

inline const Provider<std::shared_ptr<CustomerRepository>> customerRepositoryProvider{
    "customerRepositoryProvider",
    [](Ref& ref) { return std::make_shared<CustomerRepository>(ref.watch(appDatabaseProvider)); }};

}  // namespace morvado
