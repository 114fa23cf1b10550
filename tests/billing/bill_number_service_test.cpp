/*
 * Checks how bill numbers are drawn, confirmed and given back. A draw holds its number until it is
 * confirmed, released or destroyed, and the next draw waits for that. The number depends on the
 * mode, on the counter and date kept in the preferences, and on numbers already used by live,
 * archived and held bills. The tests set these up through preferences, rows and a clock they move
 * by hand. take() confirms without writing a bill, so only the counter moves, while takeAndStore()
 * leaves a bill behind as well.
 */
#include "features/billing/data/bill_number_mode_notifier.h"
#include "features/billing/data/bill_number_service.h"

#include "billing/numbering_fixture.h"

#include <gtest/gtest.h>

namespace morvado::testing {
namespace {

using nlohmann::json;

class BillNumberServiceTest : public NumberingTest {
 protected:
  // Looked up at each call and not kept, so that a test which restarts or rewrites the preferences
  // gets the service of the container then in use.
  std::shared_ptr<BillNumberService> service() { return container->read(billNumberServiceProvider); }

  // Draws the next number and confirms it, as a committed bill does.
  std::int64_t take() {
    NumberDraw draw = await(service()->nextNumber());
    const std::int64_t number = draw.number();
    await(draw.confirm());
    return number;
  }
  // Draws, writes the bill with the number, confirms.
  std::int64_t takeAndStore() {
    NumberDraw draw = await(service()->nextNumber());
    // The bill is written while the number is still held, so no other draw can get the same one in
    // between.
    insertBill({.billNumber = draw.number()});
    await(draw.confirm());
    // The number can still be read after the confirm; only the hold on it has ended.
    return draw.number();
  }
};

TEST_F(BillNumberServiceTest, ModesAndTheDailyRestartFollowTheStoredCounter) {
  // No bills are stored in this test, so the expected number comes from the preferences alone.
  // Daily goes on counting only if the stored date is today: counter 4 gives 5 today, but 1 with
  // an older date or none. Unknown or mistyped modes count as continuous, and a counter stored as
  // text counts as none.
  struct Case {
    const char* what;
    json stored;
    std::int64_t expected;
  };
  const QString today = QStringLiteral("2026-03-31");
  const Case cases[] = {
      {"nothing stored", json::object(), 1},
      {"daily, nothing stored", {{"bill_number_mode", "daily"}}, 1},
      {"daily, last number yesterday",
       {{"bill_number_mode", "daily"}, {"bill_number_counter", 57}, {"bill_number_last_date", "2026-03-30"}},
       1},
      {"daily, last number today",
       {{"bill_number_mode", "daily"}, {"bill_number_counter", 4}, {"bill_number_last_date", "2026-03-31"}},
       5},
      {"daily, no date stored", {{"bill_number_mode", "daily"}, {"bill_number_counter", 4}}, 1},
      {"continuous, last number yesterday",
       {{"bill_number_mode", "continuous"}, {"bill_number_counter", 57}, {"bill_number_last_date", "2026-03-30"}},
       58},
      {"a capital D is no mode name",
       {{"bill_number_mode", "Daily"}, {"bill_number_counter", 57}, {"bill_number_last_date", "2026-03-30"}},
       58},
      {"a mode of another type", {{"bill_number_mode", 1}, {"bill_number_counter", 9}}, 10},
      {"a counter that is no whole number", {{"bill_number_counter", "57"}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Replaces all the preferences, so the counter and date written by one case do not reach the
    // next.
    writePreferences(c.stored);
    EXPECT_EQ(take(), c.expected);
    EXPECT_EQ(storedInt(QStringLiteral("bill_number_counter")), c.expected);
    EXPECT_EQ(storedText(QStringLiteral("bill_number_last_date")), today) << "kept in both modes";
  }
}

TEST_F(BillNumberServiceTest, DailyNumbersStartAgainAtMidnightAndContinuousOnesNeverRepeat) {
  auto mode = container->notifier(billNumberModeProvider);
  EXPECT_EQ(takeAndStore(), 1);
  EXPECT_EQ(takeAndStore(), 2);
  EXPECT_EQ(takeAndStore(), 3);
  // The mode is read at each draw; switching to daily on the day of the last bill continues that day's count.
  await(mode->setMode(BillNumberMode::daily));
  // One second before midnight it is still 31 March, so the count goes on from 3 to 4; two seconds
  // later the date has changed and it starts at 1.
  clock->setNow(QDateTime(QDate(2026, 3, 31), QTime(23, 59, 59)));
  EXPECT_EQ(takeAndStore(), 4);
  clock->setNow(QDateTime(QDate(2026, 4, 1), QTime(0, 0, 1)));
  EXPECT_EQ(takeAndStore(), 1);
  EXPECT_EQ(takeAndStore(), 2);
  EXPECT_EQ(storedText(QStringLiteral("bill_number_last_date")), QStringLiteral("2026-04-01"));

  // Back to continuous: on from the last number given out, not from the highest of the earlier series (4).
  await(mode->setMode(BillNumberMode::continuous));
  // The last number given out was 2, on 1 April.
  EXPECT_EQ(takeAndStore(), 3);
  clock->setNow(QDateTime(QDate(2026, 4, 2), QTime(9, 0)));
  // A new day makes no difference in continuous mode.
  EXPECT_EQ(takeAndStore(), 4);
  await(mode->setMode(BillNumberMode::daily));
  // The last number, 4, was drawn on this same day, so daily goes on to 5 and starts again only on
  // 3 April.
  EXPECT_EQ(takeAndStore(), 5);
  clock->setNow(QDateTime(QDate(2026, 4, 3), QTime(9, 0)));
  EXPECT_EQ(takeAndStore(), 1);
}

TEST_F(BillNumberServiceTest, DateKeysArePaddedToTwoDigits) {
  // Fixed widths matter because the key is stored and compared as text: "2026-1-5" would not equal
  // "2026-01-05".
  EXPECT_EQ(billNumberDateKey(QDate(2026, 1, 5)), QStringLiteral("2026-01-05"));
  EXPECT_EQ(billNumberDateKey(QDate(2025, 12, 31)), QStringLiteral("2025-12-31"));
}

TEST_F(BillNumberServiceTest, DrawsWaitForTheOneBeforeThem) {
  // Both draws are started without waiting for either, so the second one is already queued while
  // the first is held.
  const auto first = startDraw(service()->nextNumber());
  const auto second = startDraw(service()->nextNumber());
  ASSERT_EVENTUALLY(first->draw.has_value());
  EXPECT_EQ(first->draw->number(), 1);
  await(db()->customSelect(QStringLiteral("SELECT 1")).get());  // the database has answered all before
  // Together with the finished query this gives the second draw every chance to complete, so an
  // empty result means that it is really waiting.
  QCoreApplication::processEvents();
  EXPECT_FALSE(second->draw.has_value()) << "drew while the first was held";

  insertBill({.billNumber = first->draw->number()});
  await(first->draw->confirm());
  EXPECT_FALSE(first->draw->held());
  ASSERT_EVENTUALLY(second->draw.has_value());
  // The first was confirmed, so its number is used up and the waiting draw gets the next.
  EXPECT_EQ(second->draw->number(), 2);
}

TEST_F(BillNumberServiceTest, AReleasedDrawLeavesNoGap) {
  // A save that failed releases its number: the waiting draw gets it.
  auto failed = startDraw(service()->nextNumber());
  const auto waiting = startDraw(service()->nextNumber());
  ASSERT_EVENTUALLY(failed->draw.has_value());
  EXPECT_EQ(failed->draw->number(), 1);
  // Released without a confirm, so the counter stays where it was and 1 is free again.
  failed->draw->release();
  ASSERT_EVENTUALLY(waiting->draw.has_value());
  EXPECT_EQ(waiting->draw->number(), 1);

  // So does a draw that is dropped, as when a throw leaves the checkout.
  waiting->draw.reset();
  // The dropped draw had 1 as well, and neither it nor the released one has used it up.
  EXPECT_EQ(take(), 1);
  EXPECT_EQ(take(), 2);
  EXPECT_EQ(storedInt(QStringLiteral("bill_number_counter")), 2);
}

TEST_F(BillNumberServiceTest, ANumberIsAboveTheHighestStoredOneAfterThePreferencesWereLost) {
  EXPECT_EQ(takeAndStore(), 1);
  EXPECT_EQ(takeAndStore(), 2);
  EXPECT_EQ(takeAndStore(), 3);
  // The bills stay in the database but the counter is gone, so the next number has to come from
  // the highest stored bill: 3 + 1 = 4.
  restartWithoutPreferences();
  EXPECT_EQ(takeAndStore(), 4);

  // A counter reset below what is stored does not win either.
  writePreferences({{"bill_number_counter", 1}, {"bill_number_last_date", "2026-03-31"}});
  // The counter alone would give 2, which a bill already has; the highest stored number is 4, so
  // the result is 5.
  EXPECT_EQ(takeAndStore(), 5);
}

TEST_F(BillNumberServiceTest, StoredNumbersOfEveryKindCountInTheirSeries) {
  const QDateTime yesterday(QDate(2026, 3, 30), QTime(12, 0));
  insertBill({.billDateTime = yesterday, .billNumber = 90});
  insertBill({.billNumber = 7});
  // A bill without a number takes no part in the search for the highest.
  insertBill({.billNumber = std::nullopt});
  insertArchivedBill({.billDateTime = yesterday, .billNumber = 120});
  insertArchivedBill({.billDateTime = clock->now().addSecs(-60), .billNumber = 9});
  // The highest of 90, 7, 120 and 9 is yesterday's archived 120.
  EXPECT_EQ(take(), 121) << "continuous: above every bill, live or archived";

  // This also drops the counter of 121 that take() has just stored with today's date; with it,
  // daily would go on from there.
  writePreferences({{"bill_number_mode", "daily"}});
  // Today has 7 live and 9 in the archive, so 10 is next; 90 and 120 belong to yesterday.
  EXPECT_EQ(take(), 10) << "daily: above today's bills only";

  // A number reserved today for a table's bill is in use; one reserved on an earlier day is of that day's series.
  await(db()->insert(db()->heldBills(),
                     HeldBillsCompanion::insert(QStringLiteral("T1"), QStringLiteral("[]"),
                                                {.reservedBillNumber = 30, .billNumberReservedAt = clock->now()})));
  await(db()->insert(db()->heldBills(),
                     HeldBillsCompanion::insert(QStringLiteral("T2"), QStringLiteral("[]"),
                                                {.reservedBillNumber = 60, .billNumberReservedAt = yesterday})));
  writePreferences({{"bill_number_mode", "daily"}});
  // Today's reservation of 30 beats the 9, and yesterday's 60 is left out.
  EXPECT_EQ(take(), 31);
  writePreferences(json::object());
  // Continuous again, and 120 is above both reservations. The calls to take() wrote no bills, so
  // 121 comes up a second time.
  EXPECT_EQ(take(), 121);
}

TEST_F(BillNumberServiceTest, ABillSavedWithoutItsConfirmIsNotNumberedAgain) {
  NumberDraw draw = await(service()->nextNumber());
  insertBill({.billNumber = draw.number()});
  draw.release();  // the bill committed, but the confirm never came
  // The counter never moved, but the stored bill already has number 1, and that alone pushes the
  // next one to 2.
  EXPECT_EQ(take(), 2);
}

TEST_F(BillNumberServiceTest, TheModeHolderShowsAndStoresTheModeByName) {
  struct Case {
    json stored;
    BillNumberMode expected;
  };
  const Case cases[] = {
      {json::object(), BillNumberMode::continuous},
      {{{"bill_number_mode", "daily"}}, BillNumberMode::daily},
      {{{"bill_number_mode", "Daily"}}, BillNumberMode::continuous},
      {{{"bill_number_mode", "continuous"}}, BillNumberMode::continuous},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.dump());
    // The holder is fetched anew after each write, so that it belongs to the container in use and
    // starts from the stored value.
    writePreferences(c.stored);
    auto holder = container->notifier(billNumberModeProvider);
    // Waits for the state, since the stored mode may arrive after the holder has been created.
    ASSERT_EVENTUALLY_EQ(holder->state(), c.expected);
  }
  auto holder = container->notifier(billNumberModeProvider);
  await(holder->setMode(BillNumberMode::daily));
  EXPECT_EQ(holder->state(), BillNumberMode::daily);
  // Stored in lower case, the only spelling of daily that is recognised when it is read back.
  EXPECT_EQ(storedText(QStringLiteral("bill_number_mode")), QStringLiteral("daily"));
}

}  // namespace
}  // namespace morvado::testing
