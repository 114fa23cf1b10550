// BillNumberService: the short number of every bill (Bill #12), apart from its
// database id and its GST invoice number. The counter is kept in the preferences
// (`bill_number_counter`, the last number given out, and `bill_number_last_date`,
// the day it was given out) and runs continuously or restarts daily by the
// stored `bill_number_mode`. Checkout draws one per bill; the dining tables draw
// one for a table's bill printed before payment and keep it on the held bill.
//
//   NumberDraw billNo = co_await container.read(billNumberServiceProvider)->nextNumber();
//   ... write the bill with billNo.number() ...
//   co_await billNo.confirm();
//
// A number is above the counter and above the highest one already stored: in
// bills and archived bills and reserved on held bills, of today in daily mode and
// from the day of the last number on in continuous mode, so a lost preferences
// file repeats no number, and going back to continuous numbering continues from
// the last number given out.
//
// Checkout and a table's reservation draw inside the transaction that stores the
// number: what is stored decides, so two registers on one file never share one.
//
//   const BillNumberPlan plan = co_await billNumbers->plan();        // before the transaction
//   ... in the transaction: std::int64_t number = co_await BillNumberService::drawIn(tx, plan);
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

#include <memory>
#include <optional>

namespace morvado {

// "2025-03-07": the day a number was given out, as stored.
QString billNumberDateKey(const QDate& date);

// What a draw inside a transaction needs of the preferences, read before it.
struct BillNumberPlan {
  bool daily = false;
  QDate today;
  std::int64_t counterFloor = 0;  // the stored counter, 0 when of another day in daily numbering
  std::optional<QDate> lastDay;   // the day the last number was given out, when one is stored
};

class BillNumberService {
 public:
  BillNumberService(std::shared_ptr<AppDatabase> database, std::shared_ptr<Preferences> preferences,
                    std::shared_ptr<Clock> clock);

  // The next bill number (from 1), held until confirmed or released; waits for
  // the draw before it. Fails when the database cannot be read.
  Task<NumberDraw> nextNumber() const;

  // The numbering mode and the stored counter, for drawIn.
  Task<BillNumberPlan> plan() const;
  // The next number, read from what `tx` sees stored; the caller stores it in `tx`.
  static Task<std::int64_t> drawIn(Transaction tx, BillNumberPlan plan);

 private:
  static Task<BillNumberPlan> planOf(std::shared_ptr<Preferences> preferences, std::shared_ptr<Clock> clock);
  static Task<NumberDraw> draw(std::shared_ptr<AppDatabase> database, std::shared_ptr<Preferences> preferences,
                               std::shared_ptr<Clock> clock, std::shared_ptr<NumberCounter> counter);

  std::shared_ptr<AppDatabase> database_;
  std::shared_ptr<Preferences> preferences_;
  std::shared_ptr<Clock> clock_;
  std::shared_ptr<NumberCounter> counter_ = std::make_shared<NumberCounter>();
};

// One for the run; a new database (after a restore) gets a new one.
extern const Provider<std::shared_ptr<BillNumberService>> billNumberServiceProvider;

}  // namespace morvado
