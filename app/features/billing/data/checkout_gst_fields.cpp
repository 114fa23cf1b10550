/*
 * Gathers the GST part of a bill before its transaction starts. The customer is read first, since
 * the GSTIN, the state and the address all come from that row; then the invoice series gives a
 * plan. The plan is not yet a number, so an abandoned checkout uses none up.
 */
#include "features/billing/data/checkout_gst_fields.h"

#include "domain/gst_identification_number.h"

#include <utility>

namespace morvado {

namespace {

std::optional<QString> nonBlank(const std::optional<QString>& text) {
  if (!text || text->trimmed().isEmpty()) return std::nullopt;
  return text->trimmed();
}

}  // namespace

GstCustomerFields gstCustomerFields(const std::optional<Customer>& customer, const std::optional<QString>& givenGstin,
                                    const std::optional<QString>& shopState) {
  GstCustomerFields fields{.customerGstin = std::nullopt, .placeOfSupply = shopState};
  // A given GSTIN that is blank falls back to the customer's, but one that is filled in and
  // invalid does not: the bill then carries no GSTIN.
  const std::optional<QString> gstin = nonBlank(givenGstin) ? givenGstin : customer ? customer->gstin : std::nullopt;
  if (isValidGstin(gstin)) fields.customerGstin = gstin->trimmed().toUpper();
  // The stored state wins even when the GSTIN names another; the shop's state, set above, stays
  // only if neither is there.
  if (const std::optional<QString> stored = customer ? nonBlank(customer->stateCode) : std::nullopt) {
    fields.placeOfSupply = stored;
  } else if (fields.customerGstin) {
    fields.placeOfSupply = stateCodeFromGstin(fields.customerGstin);
  }
  return fields;
}

Task<GstBillFields> gstFieldsFor(GstBillSettings settings, CustomerRepository customers,
                                 std::shared_ptr<const GstSeries> series, std::optional<std::int64_t> customerId,
                                 std::optional<QString> givenGstin) {
  if (!settings.invoicingEnabled) co_return GstBillFields{};
  std::optional<Customer> customer;
  if (customerId) {
    Task<std::optional<Customer>> reading = customers.getById(*customerId);
    customer = co_await std::move(reading);
  }
  GstCustomerFields fields = gstCustomerFields(customer, givenGstin, shopStateCode(settings.shopGstin, settings.savedShopState));
  Task<GstNumberPlan> planning = series->invoicePlan(settings.invoicePrefix);
  GstNumberPlan invoicePlan = co_await std::move(planning);
  co_return GstBillFields{.customerGstin = std::move(fields.customerGstin),
                          .invoicePlan = std::move(invoicePlan),
                          .placeOfSupply = std::move(fields.placeOfSupply),
                          .customerAddress = customer ? nonBlank(customer->address) : std::nullopt};
}

}  // namespace morvado
