#include "features/customers/data/customer_repository.h"

#include <QRegularExpression>

#include <vector>

namespace morvado {

QString CustomerRepository::cleanPhone(const QString& phone) {
  static const QRegularExpression kIgnored(QStringLiteral("[\\s\\-\\(\\)]"));
  return QString(phone).remove(kIgnored);
}

Task<std::optional<Customer>> CustomerRepository::getById(std::int64_t id) const {
  auto database = database_;
  const CustomersTable& customers = database->customers();
  Task<std::optional<Customer>> reading = database->select(customers).where(customers.id.equals(id)).getSingleOrNull();
  co_return co_await std::move(reading);
}

Task<std::optional<Customer>> CustomerRepository::findByPhone(QString phone) const {
  auto database = database_;
  const QString wanted = cleanPhone(phone);
  if (wanted.isEmpty()) co_return std::nullopt;
  // Stored phones are written in many ways, so every one is cleaned and compared.
  Task<std::vector<Customer>> reading =
      database->select(database->customers()).orderBy({database->customers().id.asc()}).get();
  const std::vector<Customer> all = co_await std::move(reading);
  for (const Customer& customer : all) {
    if (cleanPhone(customer.phone) == wanted) co_return customer;
  }
  co_return std::nullopt;
}

}  // namespace morvado
