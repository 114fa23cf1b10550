// A shift's cash reckoning and its closing, on a real database file: live and
// archived bills, voids, cash spelled oddly, expenses, returns by time and
// supplier payments.
#include "core/database/app_database.h"
#include "core/database/generated/archived_bills_table.h"
#include "core/database/generated/bills_table.h"
#include "core/database/generated/expenses_table.h"
#include "core/database/generated/sales_returns_table.h"
#include "core/database/generated/shifts_table.h"
#include "core/database/generated/supplier_payments_table.h"
#include "core/database/generated/suppliers_table.h"
#include "core/providers/provider_container.h"
#include "features/shifts/data/shift_service.h"
#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/money_values.h"
#include "support/qt_print.h"
#include "support/temp_app_folder.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <memory>

namespace morvado {
namespace {

using testing::await;

// Fixture that runs the real shift service over a temporary folder's database. The folder and the
// clock are declared before the container, so they exist when the constructor builds the overrides
// and are destroyed after the container that uses them.
class ShiftSummaryTest : public ::testing::Test {
 protected:
  ShiftSummaryTest() {
    std::vector<ProviderOverride> overrides = folder.overrides();
    overrides.push_back(clockProvider.overrideWithValue(std::shared_ptr<Clock>(clock)));
    container = std::make_unique<ProviderContainer>(std::move(overrides));
  }
  // One more query runs to its end here, while the container, clock and folder still exist;
  // members are destroyed after this body.
  ~ShiftSummaryTest() override { await(db()->select(db()->shifts()).get()); }

  std::shared_ptr<AppDatabase> db() { return container->read(appDatabaseProvider); }
  std::shared_ptr<ShiftService> shifts() { return container->read(shiftServiceProvider); }
  // Reads the row afresh, so a caller sees what a close has written and not the copy it held
  // before.
  Shift shiftRow(std::int64_t id) {
    return await(db()->select(db()->shifts()).where(db()->shifts().id.equals(id)).getSingle());
  }
  // The mode is stored exactly as spelled, spaces and capitals included. Leaving out the status
  // gives an ordinary bill; "voided" takes it out of the sales.
  void bill(double total, const char* mode, std::int64_t shift, std::optional<QString> status = std::nullopt) {
    await(db()->insert(db()->bills(), BillsCompanion::insert(total, QString::fromLatin1(mode),
                                                             {.status = status, .shiftId = std::optional(shift)})));
  }

  testing::TempAppFolder folder;
  std::shared_ptr<testing::FakeClock> clock = std::make_shared<testing::FakeClock>();
  std::unique_ptr<ProviderContainer> container;
};

TEST_F(ShiftSummaryTest, CountsTheShiftsBillsArchivedOnesTooAndTheCashThatLeftTheDrawer) {
  // An hour before the clock's present. Returns and supplier payments below carry no shift id, so
  // their times against this moment decide whether they count.
  const QDateTime opened = clock->now().addSecs(-3600);
  const std::int64_t shift = await(db()->insert(
      db()->shifts(), ShiftsCompanion::insert({.openedAt = opened, .openingCash = 500})));
  bill(100, "Cash", shift);
  bill(50.25, " CASH ", shift);
  bill(200, "Card", shift);
  bill(999, "Cash", shift, QStringLiteral("voided"));
  // Carries another shift's id; its 1000 would show in the gross if bills were not picked by
  // shift.
  bill(1000, "Cash", shift + 1);
  await(db()->insert(db()->archivedBills(),
                     ArchivedBillsCompanion::insert(opened, 70.10, QStringLiteral("Cash"),
                                                    {.shiftId = std::optional(shift)})));
  const auto expense = [&](double amount, const char* mode, bool recurring) {
    await(db()->insert(db()->expenses(),
                       ExpensesCompanion::insert(QStringLiteral("Tea"), amount,
                                                 {.paymentMode = QString::fromLatin1(mode),
                                                  .isRecurring = recurring,
                                                  .shiftId = std::optional(shift)})));
  };
  expense(30, "Cash", false);
  // A recurring expense is left out even when paid in cash, and the UPI one leaves the drawer
  // alone, so 30 is what remains.
  expense(40, "Cash", true);
  expense(20, "UPI", false);
  const auto refund = [&](double amount, const char* mode, QDateTime at) {
    await(db()->insert(db()->salesReturns(), SalesReturnsCompanion::insert(
                                                 amount, {.returnDateTime = at, .paymentMode = QString::fromLatin1(mode)})));
  };
  // Dated 30 seconds ahead of the clock and still counted, because an open shift's window has no
  // end yet. The next one falls a second before the opening and stays out.
  refund(15, "Cash", clock->now().addSecs(30));
  refund(25, "Cash", opened.addSecs(-1));
  refund(10, "Card", clock->now());
  const std::int64_t supplier = await(db()->insert(db()->suppliers(), SuppliersCompanion::insert(QStringLiteral("Agro"))));
  await(db()->insert(db()->supplierPayments(),
                     SupplierPaymentsCompanion::insert(supplier, 100, {.paymentMode = QStringLiteral("cash"),
                                                                       .paidAt = clock->now().addSecs(-600)})));

  const ShiftSummary summary = await(shifts()->summary(shiftRow(shift)));
  EXPECT_EQ(summary.billCount, 4);
  EXPECT_EQ(summary.voidedCount, 1);
  // 100 + 50.25 + 200 from the live bills and 70.10 from the archive; the voided 999 adds nothing.
  EXPECT_EQ(summary.grossSales, rs("420.35"));
  ASSERT_EQ(summary.salesByMode.size(), 3u);
  EXPECT_EQ(summary.salesByMode[0], std::make_pair(QStringLiteral("Cash"), rs("170.10")));
  // The odd spelling keeps its own line in the list by mode, yet cash sales below take it in:
  // 170.10 + 50.25 = 220.35.
  EXPECT_EQ(summary.salesByMode[1], std::make_pair(QStringLiteral(" CASH "), rs("50.25")));
  EXPECT_EQ(summary.salesByMode[2], std::make_pair(QStringLiteral("Card"), rs("200.00")));
  EXPECT_EQ(summary.cashSales, rs("220.35"));
  EXPECT_EQ(summary.cashExpenses, rs("30.00"));
  EXPECT_EQ(summary.cashRefunds, rs("15.00"));
  EXPECT_EQ(summary.cashPaidToSuppliers, rs("100.00"));
  // 500 opening + 220.35 sales − 30 expenses − 15 refunds − 100 to suppliers = 575.35. Without
  // counted cash there is no variance.
  EXPECT_EQ(summary.expectedCash(), rs("575.35"));
  EXPECT_EQ(summary.variance(), std::nullopt);

  const Shift closed = await(shifts()->close(shiftRow(shift), 560.00, QStringLiteral("short"), QStringLiteral("Asha")));
  EXPECT_EQ(closed.closedAt, clock->now());
  // The stored figure still has the 15.00 return dated after the closing time. The summary below
  // reckons anew without it: 590.35 expected, and 560.00 − 590.35 = −30.35.
  EXPECT_EQ(closed.expectedCash, std::optional(575.35));
  EXPECT_EQ(closed.closedBy, std::optional<QString>(QStringLiteral("Asha")));
  // Closed, its window ends at the closing time: the return recorded after it no longer counts.
  EXPECT_EQ(await(shifts()->summary(closed)).variance(), rs("-30.35"));
  EXPECT_THROW(await(shifts()->close(shiftRow(shift), 999, std::nullopt, std::nullopt)), ShiftAlreadyClosed);
  EXPECT_EQ(shiftRow(shift).closingCash, std::optional(560.0)) << "a second close changes nothing";
}

TEST_F(ShiftSummaryTest, OpeningTwiceAtOnceGivesOneShiftWithTheFirstFloat) {
  std::optional<std::int64_t> first;
  std::optional<std::int64_t> second;
  // The lambda captures nothing and takes the service and the pointer as parameters, which are
  // kept in the coroutine's frame. Captures would die with the temporary lambda while the
  // coroutine is still suspended.
  spawn([](std::shared_ptr<ShiftService> service, std::optional<std::int64_t>* id) -> Task<void> {
    *id = co_await service->open(QStringLiteral("Asha"), 500);
  }(shifts(), &first));
  spawn([](std::shared_ptr<ShiftService> service, std::optional<std::int64_t>* id) -> Task<void> {
    *id = co_await service->open(QStringLiteral("Ravi"), 800);
  }(shifts(), &second));
  ASSERT_EVENTUALLY(first && second);
  const std::vector<Shift> all = await(db()->select(db()->shifts()).get());
  // The later call gets the id of the shift already open, and its own float of 800 is dropped.
  EXPECT_EQ(*first, *second);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].openingCash, 500);
  EXPECT_EQ(await(shifts()->summary(all[0])).expectedCash(), rs("500.00")) << "nothing sold yet";
}

}  // namespace
}  // namespace morvado
