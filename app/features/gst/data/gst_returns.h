// GST returns: the sales and credit notes of one period turned into the GSTR-1 tables and the GSTR-3B figures, and
// the GSTR-1 workbook written from them.
//
//   GstReturnData data = co_await GstReturns::compute(executor, ReportRange::month(2025, 3), profile.taxId, state);
//   QByteArray xlsx = GstReturns::buildGstr1Xlsx(data);
//
// Live and archived bills count alike; a voided bill adds to no figure and counts as a cancelled document. A bill
// is B2B only when its buyer's GSTIN is valid. Every line is its total scaled to its bill's total (a credit note's
// refund as it is), with the taxable value inside it at its rate; the values are added up unrounded and each figure
// shown is rounded once, so CGST and SGST, each half of a tax within the state, are equal in every figure. The whole
// return is read in one snapshot of the database.
#pragma once

#include "core/database/database_executor.h"
#include "core/database/sqlite_session.h"
#include "features/gst/data/gst_return_data.h"

#include <QByteArray>

namespace morvado {

class GstReturns {
 public:
  GstReturns() = delete;

  // `shopGstin`: the shop profile's tax id as typed; `savedState`: the GST settings' shop state, used while the
  // shop has no valid GSTIN. Nothing is caught: a failed read fails the task.
  static Task<GstReturnData> compute(DatabaseExecutor executor, ReportRange period, std::optional<QString> shopGstin,
                                     std::optional<QString> savedState);
  // The same on the database's worker.
  static GstReturnData computeIn(SqliteSession& session, const ReportRange& period,
                                 const std::optional<QString>& shopGstin, const std::optional<QString>& savedState);

  // The GSTR-1 workbook of the government's offline tool layout, plus a sheet of the GSTR-3B figures.
  static QByteArray buildGstr1Xlsx(const GstReturnData& data);

  // Document numbers in series order: by their last run of digits where both have one and the numbers differ
  // (INV/2024-25/0009 before INV/2024-25/0010), else as texts. Negative, 0 or positive.
  static int compareDocumentNumbers(const QString& a, const QString& b);
};

// The unit quantity code of a sell unit as the HSN tables want it: KGS, GMS, LTR, MLT, MTR, BOX, PAC, DOZ or NOS.
QString uqcFor(const std::optional<QString>& sellUnit);

// A rate as the return's keys and sorts write it: the shortest decimal, whole rates with ".0" (18.0, 0.25).
QString gstReturnRateKey(double rate);

}  // namespace morvado
