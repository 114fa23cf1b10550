/*
 * Settles whose name, phone and id go on a bill, in layers: the selected customer first, typed
 * text over it, then a customer found by phone. A second step, run once a bill exists, adds its
 * total to the customer named by the bill's id.
 */
#include "features/billing/data/checkout_customer.h"

#include <utility>

namespace morvado {

namespace {

std::optional<QString> nonEmpty(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  QString trimmed = text->trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

}  // namespace

Task<ResolvedBillCustomer> resolveBillCustomer(CustomerRepository customers, bool lookUpByPhone,
                                               std::optional<Customer> selected, std::optional<QString> manualName,
                                               std::optional<QString> manualPhone) {
  ResolvedBillCustomer resolved;
  if (selected) resolved = {.name = selected->name, .phone = selected->phone, .id = selected->id};
  const std::optional<QString> typedName = nonEmpty(manualName);
  const std::optional<QString> typedPhone = nonEmpty(manualPhone);
  // Typed text must land before the lookup, so that the search uses the typed phone rather than
  // the selected customer's.
  if (typedPhone) resolved.phone = typedPhone;
  if (typedName) resolved.name = typedName;

  if (lookUpByPhone && nonEmpty(resolved.phone)) {
    Task<std::optional<Customer>> finding = customers.findByPhone(*resolved.phone);
    if (const std::optional<Customer> found = co_await std::move(finding)) {
      resolved.id = found->id;
      resolved.phone = found->phone;
      if (!typedName) resolved.name = found->name;
    }
  }
  // Selected and found values arrive untrimmed; this last pass trims them and turns blanks into
  // none.
  resolved.name = nonEmpty(resolved.name);
  resolved.phone = nonEmpty(resolved.phone);
  co_return resolved;
}

Task<void> recordBillForCustomer(CustomerRepository customers, Bill bill) {
  if (!bill.customerId) co_return;
  Task<void> recording = customers.recordPurchase(*bill.customerId, bill.totalAmount);
  co_await std::move(recording);
}

}  // namespace morvado
