// The GST figures of one period (a month or a quarter) as GstReturns::compute finds them: the GSTR-1 tables and the
// GSTR-3B figures, net of the credit notes of the period. Amounts are added up unrounded and each figure is rounded
// once, to the paisa, where it is shown; within the state CGST and SGST are each half of the tax, so they are equal
// in every figure. Lists keep the order in which their rows were first met (bills by time, then id; credit notes
// likewise); the workbook sorts where its sheets want another.
#pragma once

#include "domain/money.h"
#include "domain/unrounded_amount.h"
#include "features/reports/data/report_range.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace morvado {

// The figures of a sum of taxable value and tax as shown, each rounded once.
struct GstFigures {
  Money taxable;
  Money igst;
  Money cgst;
  Money sgst;

  bool operator==(const GstFigures&) const = default;
};

// A running sum of taxable value and tax, unrounded: between states the tax is IGST, within the shop's state half
// of it is CGST and the same half SGST.
class GstTaxAmounts {
 public:
  void add(bool interState, UnroundedAmount taxable, UnroundedAmount tax);
  GstTaxAmounts& operator+=(const GstTaxAmounts& other);

  Money taxable() const { return taxable_.rounded(); }
  Money igst() const { return igst_.rounded(); }
  Money cgst() const { return withinState_.halfRounded(); }
  Money sgst() const { return withinState_.halfRounded(); }
  // The tax as its figures show it.
  Money tax() const { return igst() + cgst() + sgst(); }
  GstFigures shown() const { return {taxable(), igst(), cgst(), sgst()}; }

 private:
  UnroundedAmount taxable_;
  UnroundedAmount igst_;
  UnroundedAmount withinState_;  // CGST and SGST together
};

// One invoice at one tax rate: a row of the B2B or the B2CL table.
struct GstInvoiceRateRow {
  std::int64_t billId = 0;  // the invoice itself: numbers of bills without an invoice number restart daily
  QString invoiceNo;
  QDateTime date;
  Money invoiceValue;     // the whole bill, every rate, tax included
  QString placeOfSupply;  // a state code, or empty
  double rate = 0;
  std::optional<QString> gstin;  // the buyer's, trimmed and upper-cased; none in B2CL rows
  std::optional<QString> customerName;
  GstTaxAmounts amounts;
};

// Every other sale, by place of supply and rate.
struct GstB2csGroup {
  QString placeOfSupply;
  double rate = 0;
  GstTaxAmounts amounts;
};

// One HSN summary row: code ("NA" for lines without one), rate and unit quantity code.
struct GstHsnRow {
  QString hsn;
  QString uqc;
  double rate = 0;
  QString description;  // the item name of the first line of the row
  double quantity = 0;    // to the thousandth of its unit
  UnroundedAmount value;  // tax included
  GstTaxAmounts amounts;
};

// One credit note at one tax rate: a row of the CDNR or the CDNUR table, with positive amounts.
struct GstNoteRow {
  std::int64_t returnId = 0;
  QString noteNo;
  QDateTime date;
  Money noteValue;  // the whole refund, every rate, tax included
  QString placeOfSupply;
  double rate = 0;
  std::optional<QString> gstin;  // none in CDNUR rows
  std::optional<QString> customerName;
  GstTaxAmounts amounts;
};

// A row of the summary of documents issued.
struct GstDocSeries {
  QString nature;  // "Invoices for outward supply" or "Credit Note"
  QString from;    // the first and the last number in document order
  QString to;
  std::int64_t total = 0;
  std::int64_t cancelled = 0;
};

struct GstStateAmounts {
  QString stateCode;
  GstTaxAmounts amounts;
};

struct GstReturnData {
  ReportRange period;
  std::optional<QString> shopGstin;  // as given

  std::vector<GstInvoiceRateRow> b2b;   // buyers with a valid GSTIN
  std::vector<GstInvoiceRateRow> b2cl;  // unregistered, between states, over 1 lakh
  std::vector<GstB2csGroup> b2cs;
  std::vector<GstNoteRow> cdnr;
  std::vector<GstNoteRow> cdnur;
  std::vector<GstHsnRow> hsnB2b;
  std::vector<GstHsnRow> hsnB2c;
  std::vector<GstDocSeries> docs;  // invoices first, then credit notes

  GstTaxAmounts totals;  // outward taxable supplies (GSTR-3B 3.1(a)): every line above 0 %
  UnroundedAmount nilRated;  // 3.1(c): lines at 0 %
  std::vector<GstStateAmounts> interStateUnregistered;  // 3.2, by place of supply; all their tax is IGST
  QStringList warnings;                                 // for the filing screen, in the order found
  std::int64_t invoiceCount = 0;                        // bills of the period, not voided, with at least one line
  std::int64_t cancelledCount = 0;                      // voided bills of the period
};

}  // namespace morvado
