// The GST fields of a bill: the customer's GSTIN, the place of supply and the
// invoice number, all none while GST invoicing is off.
//
//   GstBillFields gst = co_await gstFieldsFor(settings, customers, gstSeries, customerId);
//   ... the bill's transaction draws GstSeries::drawIn(tx, *gst.invoicePlan) and writes it ...
#pragma once

#include "core/database/generated/customers_table.h"
#include "core/utils/task.h"
#include "features/billing/data/gst_series.h"
#include "features/customers/data/customer_repository.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace morvado {

// The stored settings a checkout reads (gst_settings.h and the shop profile).
struct GstBillSettings {
  bool invoicingEnabled = false;
  QString invoicePrefix = QStringLiteral("INV");
  std::optional<QString> shopGstin{};   // the shop profile's tax id
  std::optional<QString> savedShopState{};
};

struct GstCustomerFields {
  std::optional<QString> customerGstin;
  std::optional<QString> placeOfSupply;

  bool operator==(const GstCustomerFields&) const = default;
};

struct GstBillFields {
  std::optional<QString> customerGstin;
  std::optional<GstNumberPlan> invoicePlan;  // the invoice number is drawn in the bill's transaction
  std::optional<QString> placeOfSupply;
  std::optional<QString> customerAddress;  // the recipient's, as the tax invoice prints it
};

// The customer's GSTIN when valid (trimmed, upper-cased), or the one given for
// this bill (a business bill), which wins; the place of supply is the
// customer's stored state code, else that GSTIN's state, else the shop's.
GstCustomerFields gstCustomerFields(const std::optional<Customer>& customer, const std::optional<QString>& givenGstin,
                                    const std::optional<QString>& shopState);

// Reads the customer by id (their address too) and the invoice series'
// counter; nothing at all while invoicing is off.
Task<GstBillFields> gstFieldsFor(GstBillSettings settings, CustomerRepository customers,
                                 std::shared_ptr<const GstSeries> series, std::optional<std::int64_t> customerId,
                                 std::optional<QString> givenGstin = std::nullopt);

}  // namespace morvado
