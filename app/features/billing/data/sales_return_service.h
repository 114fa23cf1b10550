// SalesReturnService: goods of a saved bill taken back. It works out the refund
// of one line, tells whether a bill has a return, and records a return with its
// lines and their stock put back in one transaction. That transaction first
// checks the bill can still be returned: it exists (live or archived), is not
// voided, has no return yet, and no item goes back in a larger quantity than it
// was sold in (weighed goods in their unit, 0.5 kg of 1.5 kg), so a double press
// or a stale screen never records a return twice.
//
//   Task<std::int64_t> saving = SalesReturnService::submitReturn(database, creditNotePlan, lines, billId,
//                                                                normalizePaymentModeForDatabase(mode));
//   const std::int64_t returnId = co_await std::move(saving);   // SalesReturnRefused: the sentence to show
//
// With a plan (GST invoicing on, GstSeries::creditNotePlan) the credit-note number is drawn inside the
// return's transaction, from what is stored.
#pragma once

#include "core/database/app_database.h"
#include "features/billing/data/gst_series.h"
#include "core/database/generated/bill_items_table.h"
#include "core/database/generated/bills_table.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace morvado {

// One returned line, as the returns screen builds it from a bill line.
struct SalesReturnLineInput {
  std::int64_t itemId = 0;
  // The bill line it comes from; 0: the bill's first line of the item and name.
  std::int64_t billLineId = 0;
  QString itemName;
  // In the line's unit.
  double quantity = 0;
  // The refund of this line, from refundForLine.
  double lineTotal = 0;
  std::optional<QString> hsnCode{};
  double taxPercent = 0;
  // Stock units to put back, for price-preset lines; otherwise the quantity goes back.
  std::optional<double> stockQty{};
};

// A return the bill no longer allows; what() is the sentence for the user.
class SalesReturnRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SalesReturnService {
 public:
  // The refund for `qty` of `line`: its part of what the bill charged once the bill
  // discount is spread over the lines (storedBillGst), in proportion to the quantity.
  static double refundForLine(const Bill& bill, const std::vector<BillItem>& billLines, const BillItem& line,
                              double qty);

  static Task<bool> hasReturnForBill(std::shared_ptr<AppDatabase> database, std::int64_t billId);

  // Gives the new return's id. No lines: std::invalid_argument before anything is
  // written; a return the bill does not allow: SalesReturnRefused, nothing written.
  // The refund's tax is the returned lines' parts of the bill's stored tax, in
  // proportion to the quantities and rounded once (taxReturned), so a whole return
  // takes back exactly the bill's tax. The stock goes back through the stock ledger, in the same transaction.
  static Task<std::int64_t> submitReturn(std::shared_ptr<AppDatabase> database,
                                         std::optional<GstNumberPlan> creditNotePlan,
                                         std::vector<SalesReturnLineInput> lines, std::int64_t originalBillId,
                                         QString paymentMode);
};

}  // namespace morvado
