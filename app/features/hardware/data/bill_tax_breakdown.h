// The GST of a stored bill, read from its stored columns in whole paise: each
// line's tax, taxable value and share of the bill discount, and the tax by
// rate split into CGST and SGST (inside the shop's state) or IGST. The parts
// add up exactly to the bill's stored tax and total, so what an invoice or a
// receipt prints is what the bill stored.
//
//   const BillTaxBreakdown gst = billTaxBreakdown(bill, items, profile.taxId);
//   for (const GstRateRow& rate : gst.rates) ...   // 5 %: taxable 400.00, CGST 10.00, SGST 10.00
#pragma once

#include "core/database/generated/bill_items_table.h"
#include "core/database/generated/bills_table.h"
#include "domain/money.h"

#include <QString>

#include <vector>

namespace morvado {

// A stored REAL amount to the paisa; a value no bill can hold reads as 0.
Money storedMoney(double rupees);

// The tax in one stored line: on a tax-exclusive line what its total holds
// above the price less its discount, on a tax-inclusive one the tax inside
// the total at its rate.
Money billLineTax(const BillItem& item);
// Price times quantity, and the line's own discount, each rounded once.
Money billLineGross(const BillItem& item);
Money billLineDiscount(const BillItem& item);

struct GstLine {
  int rateBasisPoints = 0;  // 5 % is 500
  Money gross;              // price x quantity
  Money taxable;            // what the tax is charged on
  Money tax;                // after the bill discount
  Money total;              // taxable + tax
};

struct GstRateRow {
  int rateBasisPoints = 0;
  Money taxable;
  Money tax;
  Money cgst;
  Money sgst;
  Money igst;
};

enum class GstSupply { intraState, interState, unknown };

struct BillTaxBreakdown {
  GstSupply supply = GstSupply::unknown;
  std::vector<GstLine> lines;    // in bill order
  std::vector<GstRateRow> rates; // ascending rate, taxed rates only
  Money taxable;
  Money tax;
  Money total;
};

// Within the shop's state (its GSTIN's state code equals the place of supply)
// the odd paisa of a rate goes to CGST.
BillTaxBreakdown billTaxBreakdown(const Bill& bill, const std::vector<BillItem>& items, const QString& shopTaxId);

// "5", "2.5", "0.125": a rate in percent as a person writes it.
QString gstRateText(double percent);

}  // namespace morvado
