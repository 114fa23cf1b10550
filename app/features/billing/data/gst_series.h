// GstSeries: the numbers of tax invoices (INV/2025-26/0001) and credit notes
// (CN/2025-26/0001), one series per kind and financial year, so numbering starts
// again at 0001 on 1 April. Each series keeps its last number in the preferences
// under "gst_series_<kind>_<year>" (gst_series_inv_2025-26); the head of the
// number may change within a series, its count goes on.
//
//   NumberDraw invoiceNo = co_await container.read(gstSeriesProvider)->nextInvoiceNo(prefix);
//   ... write the bill with invoiceNo.text() ...
//   co_await invoiceNo.confirm();
//
// A number is above the stored counter and above the highest one of its year
// already in bills and archived bills (invoices) or in returns (credit notes),
// so a lost preferences file repeats no invoice number. Checkout draws inside the
// transaction that stores the bill (plan before it, drawIn in it), so what is
// stored decides and two registers on one file never share a number.
#pragma once

#include "core/database/app_database.h"
#include "core/providers/core_providers.h"
#include "core/providers/provider.h"
#include "core/utils/clock.h"
#include "core/utils/preferences.h"
#include "core/utils/task.h"
#include "features/billing/data/bill_number_draw.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>

namespace morvado {

enum class GstDocumentKind { invoice, creditNote };

// "inv" or "cn", as in the counters' keys.
QString gstSeriesKindName(GstDocumentKind kind);

// "gst_series_inv_2025-26".
QString gstSeriesKey(GstDocumentKind kind, const QString& financialYear);

// GST allows an invoice or credit-note number of at most 16 characters.
inline constexpr int kGstDocumentNumberMaxLength = 16;
// The last number of a year's series: more than 27,000 documents a day. With a head of up to three characters
// every number up to it fits 16 characters ("INV/2526/9999999").
inline constexpr std::int64_t kGstSeriesLastNumber = 9'999'999;

// The prefix trimmed (INV or CN when blank), the year and the number padded to
// four digits: "INV/2025-26/0001". A number that would pass 16 characters names
// the year short, the ten-thousandth "INV/25-26/10000", and past that without its
// hyphen, the millionth "INV/2526/1000000"; beyond that the shortest form, too long.
QString gstDocumentNumber(GstDocumentKind kind, const QString& prefix, const QString& financialYear,
                          std::int64_t number);

// The count of a document number of `financialYear` in any of its forms ("A1/2025-26/0012",
// "A1/25-26/0012" and "A1/2526/0012" give 12), whatever its head; none for a text of another year or form.
std::optional<std::int64_t> gstDocumentCount(const QString& documentNumber, const QString& financialYear);

// Why a prefix cannot head GST numbers at all: other characters than letters, digits, '-' and '/'.
std::optional<QString> gstPrefixCharacterProblem(const QString& prefix);
// Why a prefix cannot be chosen: a character problem, or a head so long that a number of the year before its last
// (kGstSeriesLastNumber) would pass 16 characters, so the shop could not bill on; none when it can.
std::optional<QString> gstPrefixProblem(const QString& prefix);

// A number the year's series cannot give: past its last number, or longer than GST allows. what() is the sentence.
class GstNumberRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a draw inside a transaction needs, read before it.
struct GstNumberPlan {
  GstDocumentKind kind = GstDocumentKind::invoice;
  QString prefix;
  QDate today;
  std::int64_t counterFloor = 0;  // the stored counter of the year
};

class GstSeries {
 public:
  GstSeries(std::shared_ptr<AppDatabase> database, std::shared_ptr<Preferences> preferences,
            std::shared_ptr<Clock> clock);

  // The next tax invoice number of the current financial year; checkout passes
  // the stored `gst_invoice_prefix`. Waits for the invoice drawn before it.
  Task<NumberDraw> nextInvoiceNo(QString prefix) const;
  // The next credit-note number; its head is always CN.
  Task<NumberDraw> nextCreditNoteNo() const;

  // The year's stored counter, for drawIn.
  Task<GstNumberPlan> invoicePlan(QString prefix) const;
  Task<GstNumberPlan> creditNotePlan() const;
  // The next number as printed, read from what `tx` sees stored; the caller stores it in `tx`. A number the
  // year cannot give throws GstNumberRefused; nothing is drawn then.
  static Task<QString> drawIn(Transaction tx, GstNumberPlan plan);

 private:
  static Task<GstNumberPlan> planOf(GstDocumentKind kind, QString prefix, std::shared_ptr<Preferences> preferences,
                                    std::shared_ptr<Clock> clock);
  static Task<NumberDraw> next(GstDocumentKind kind, QString prefix, std::shared_ptr<AppDatabase> database,
                               std::shared_ptr<Preferences> preferences, std::shared_ptr<Clock> clock,
                               std::shared_ptr<NumberCounter> counter);

  std::shared_ptr<AppDatabase> database_;
  std::shared_ptr<Preferences> preferences_;
  std::shared_ptr<Clock> clock_;
  std::shared_ptr<NumberCounter> invoices_ = std::make_shared<NumberCounter>();
  std::shared_ptr<NumberCounter> creditNotes_ = std::make_shared<NumberCounter>();
};

// One for the run; a new database (after a restore) gets a new one.
extern const Provider<std::shared_ptr<GstSeries>> gstSeriesProvider;

}  // namespace morvado
