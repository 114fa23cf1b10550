// Staff PINs at rest and at the door: the salted hash, the older unsalted form
// still signing in and being replaced, and the throttle on wrong PINs.
#include "features/staff/data/pin_throttle.h"
#include "features/staff/data/staff_pin.h"
#include "staff/staff_fixture.h"
#include "support/temp_app_folder.h"
#include "support/wait_until.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <chrono>

namespace morvado {
namespace {

using namespace std::chrono_literals;
using testing::await;
using testing::StaffFixture;

// What the first staff screens stored: SHA-256 of "<prefix>:<PIN>", written out here
// rather than taken from the code under test.
QString firstFormHash(const char* pin) {
  // Nothing random goes in, so the same PIN gives the same text each time. The tests rely on this
  // when they compare a stored row with a second call.
  const QByteArray joined = QByteArrayLiteral("tarmin-cred-r9x2:") + pin;
  return QString::fromLatin1(QCryptographicHash::hash(joined, QCryptographicHash::Sha256).toHex());
}

TEST(StaffPinHash, IsSaltedSlowAndTakesTheTrimmedPinAlone) {
  const QString first = hashStaffPin(QStringLiteral("4821"));
  // Surrounding spaces are dropped before hashing, so this must match the bare PIN further down.
  const QString second = hashStaffPin(QStringLiteral(" 4821 "));
  // The stored text has four fields separated by "$": the scheme, the round count, the salt in hex
  // and the hash in hex.
  const QStringList parts = first.split(QLatin1Char('$'));
  ASSERT_EQ(parts.size(), 4);
  EXPECT_EQ(parts[0], QStringLiteral("pbkdf2-sha256"));
  EXPECT_EQ(parts[1], QStringLiteral("60000"));
  EXPECT_EQ(QByteArray::fromHex(parts[2].toLatin1()).size(), 16) << "a 128-bit salt";
  EXPECT_NE(first, second) << "each hash has its own salt, so two equal PINs look different";
  EXPECT_TRUE(staffPinMatches(QStringLiteral("4821"), second));
  EXPECT_TRUE(staffPinMatches(QStringLiteral("  4821"), first));
  // Near misses: another last digit, one digit too many, one too few, and nothing at all.
  for (const char* wrong : {"4822", "48210", "482", ""}) {
    EXPECT_FALSE(staffPinMatches(QString::fromLatin1(wrong), first)) << wrong;
  }
  // Stored texts that must never match: the bare PIN itself, an empty text, empty salt and hash
  // fields, an enormous round count, and an unknown scheme. The empty one matters most, since it
  // is how a member without a login is stored.
  for (const char* planted : {"4821", "", "pbkdf2-sha256$1$$", "pbkdf2-sha256$99999999$00$00", "sha1$1$ab$cd"}) {
    EXPECT_FALSE(staffPinMatches(QStringLiteral("4821"), QString::fromLatin1(planted))) << planted;
  }
}

// Someone holding the database cannot test PINs with one fast hash each: no
// unsalted hash of any 4-digit PIN equals the stored text, and the stored round
// count is bound into the hash, so lowering it does not give a cheaper check.
TEST(StaffPinHash, AStolenDatabaseGivesNoShortcutPastTheRounds) {
  const QString stored = hashStaffPin(QStringLiteral("0427"));
  const QByteArray storedHash = stored.split(QLatin1Char('$')).value(3).toLatin1();
  for (int candidate = 0; candidate <= 9999; ++candidate) {
    // Padding restores leading zeros: candidate 427 becomes "0427", the very PIN that was stored,
    // so the loop does reach the right one.
    const QByteArray pin = QByteArray::number(candidate).rightJustified(4, '0');
    for (const QByteArray& text : {pin, QByteArrayLiteral("tarmin-cred-r9x2:") + pin}) {
      ASSERT_NE(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex(), storedHash) << pin.data();
    }
  }
  // Only the count changes, from 60000 to 1; salt and hash stay as they were. The unchanged text
  // is checked last to show that the PIN itself was right.
  QStringList cheaper = stored.split(QLatin1Char('$'));
  cheaper[1] = QStringLiteral("1");
  EXPECT_FALSE(staffPinMatches(QStringLiteral("0427"), cheaper.join(QLatin1Char('$'))));
  EXPECT_TRUE(staffPinMatches(QStringLiteral("0427"), stored));
}

TEST(StaffPinSignIn, AnOlderUnsaltedHashSignsInOnceAndIsThenStoredSalted) {
  StaffFixture fixture;
  // Written straight to the table, because adding through the repository would store the salted
  // form.
  const std::int64_t asha = fixture.addStored(QStringLiteral("Asha"), firstFormHash("4821"), QStringLiteral("owner"));
  EXPECT_TRUE(staffPinHashIsOutdated(fixture.row(asha).pinHash));

  // This counts as one wrong PIN for the throttle. Two are free, so the right PIN below does not
  // have to wait.
  EXPECT_FALSE(await(fixture.staff()->verifyPin(QStringLiteral("4822"))));
  EXPECT_EQ(fixture.row(asha).pinHash, firstFormHash("4821")) << "a wrong PIN changes nothing";

  const std::optional<StaffUser> member = await(fixture.staff()->verifyPin(QStringLiteral(" 4821 ")));
  ASSERT_TRUE(member);
  EXPECT_EQ(member->name, QStringLiteral("Asha"));
  const QString upgraded = fixture.row(asha).pinHash;
  EXPECT_TRUE(upgraded.startsWith(QStringLiteral("pbkdf2-sha256$60000$"))) << upgraded.toStdString();
  // The member returned carries the new hash, not the one read before the upgrade, so a caller
  // does not hold an outdated row.
  EXPECT_EQ(member->pinHash, upgraded);
  EXPECT_FALSE(staffPinHashIsOutdated(upgraded));

  ASSERT_TRUE(await(fixture.staff()->verifyPin(QStringLiteral("4821"))));
  // A rewrite would bring a new salt and so a different text, even for the same PIN.
  EXPECT_EQ(fixture.row(asha).pinHash, upgraded) << "a current hash is not written again";
  EXPECT_TRUE(await(fixture.staff()->pinInUse(QStringLiteral("4821"), std::nullopt)));
}

TEST(StaffPinSignIn, OnlyActiveMembersWithThatPinSignIn) {
  StaffFixture fixture;
  const std::int64_t ravi = fixture.add(QStringLiteral("Ravi"), QStringLiteral("1111"));
  fixture.add(QStringLiteral("Meena"), QString());
  await(fixture.staff()->update(ravi, {.isActive = false}));

  EXPECT_FALSE(await(fixture.staff()->verifyPin(QStringLiteral("1111")))) << "inactive";
  EXPECT_TRUE(await(fixture.staff()->pinInUse(QStringLiteral("1111"), std::nullopt))) << "yet the PIN stays taken";
  // The second argument leaves one member out of the search, so an edit that repeats the member's
  // own PIN is not taken for a clash.
  EXPECT_FALSE(await(fixture.staff()->pinInUse(QStringLiteral("1111"), ravi))) << "by the member themself";
  EXPECT_EQ(fixture.row(fixture.add(QStringLiteral("Lata"), QStringLiteral("   "))).pinHash, QString())
      << "a blank PIN means no login";

  await(fixture.staff()->update(ravi, {.isActive = true}));
  // Deactivation left the hash in the row, so the old PIN works again once the member is active.
  // The one failed check above is still within the free ones.
  const std::optional<StaffUser> back = await(fixture.staff()->verifyPin(QStringLiteral("1111")));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->name, QStringLiteral("Ravi"));
}

TEST(StaffPinThrottle, WrongPinsAtTheCounterMakeEveryCheckThereWaitLonger) {
  StaffFixture fixture;
  fixture.add(QStringLiteral("Asha"), QStringLiteral("4821"), StaffUserRole::owner);
  // Repository and throttle come from the same container, so the waits read here are those that
  // the repository's checks cause.
  const std::shared_ptr<StaffRepository> staff = fixture.staff();
  const std::shared_ptr<PinThrottle> throttle = fixture.container.read(pinThrottleProvider);

  EXPECT_FALSE(await(staff->verifyPin(QStringLiteral("0000"))));
  // Both kinds of check feed one count: this is the second failure, and the next verifyPin is the
  // third, which starts the wait.
  EXPECT_FALSE(await(staff->managerWithPin(QStringLiteral("1111"))));
  EXPECT_EQ(throttle->waitLeft(), 0s) << "two wrong PINs are free";
  EXPECT_FALSE(await(staff->verifyPin(QStringLiteral("2222"))));
  EXPECT_EQ(throttle->waitLeft(), 5s);

  // Checks made during the wait are refused without being counted. The next real failure is
  // therefore the fourth and gives 10 s; had these two counted, it would be the sixth and give 40
  // s.
  EXPECT_FALSE(await(staff->verifyPin(QStringLiteral("4821")))) << "the right PIN waits too";
  EXPECT_FALSE(await(staff->managerWithPin(QStringLiteral("4821"))));
  fixture.clock->advance(5s);
  EXPECT_FALSE(await(staff->verifyPin(QStringLiteral("3333"))));
  EXPECT_EQ(throttle->waitLeft(), 10s) << "each further failure doubles the wait";
  fixture.clock->advance(10s);
  EXPECT_FALSE(await(staff->verifyPin(QStringLiteral("3333"))));
  EXPECT_EQ(throttle->waitLeft(), 20s);
  EXPECT_EQ(pinThrottleMessage(throttle->waitLeft()), QStringLiteral("Too many wrong PINs. Try again in 20 s."));
  fixture.clock->advance(20s);
  ASSERT_TRUE(await(staff->verifyPin(QStringLiteral("4821")))) << "one try after each wait";
}

// A member typing their own PIN between guesses (the clock-in dialog) gains no free guess.
TEST(StaffPinThrottle, ARightPinBetweenTheGuessesClearsNothing) {
  StaffFixture fixture;
  fixture.add(QStringLiteral("Asha"), QStringLiteral("4821"));
  const std::shared_ptr<StaffRepository> staff = fixture.staff();
  const std::shared_ptr<PinThrottle> throttle = fixture.container.read(pinThrottleProvider);
  // Uses up both free guesses, each followed by a right PIN. A match takes back its own try and
  // leaves the earlier failures standing.
  for (const char* guess : {"0001", "0002"}) {
    EXPECT_FALSE(await(staff->verifyPin(QString::fromLatin1(guess))));
    ASSERT_TRUE(await(staff->verifyPin(QStringLiteral("4821"))));
  }
  EXPECT_FALSE(await(staff->verifyPin(QStringLiteral("0003"))));
  EXPECT_EQ(throttle->waitLeft(), 5s) << "the third guess waits though right PINs came between";
  fixture.clock->advance(5s);
  ASSERT_TRUE(await(staff->verifyPin(QStringLiteral("4821")))) << "one try after the wait";
  // The fourth failure: the right PIN after the wait did not reset the doubling.
  EXPECT_FALSE(await(staff->verifyPin(QStringLiteral("0004"))));
  EXPECT_EQ(throttle->waitLeft(), 10s);
}

// Guessing as fast as the waits let, with the owner's right PIN after every wait.
TEST(StaffPinThrottle, GuessesStayFewAnHourTheOwnerNeverWaitsOverFiveMinutesAndOnlyTimeClearsTheCount) {
  auto clock = std::make_shared<testing::FakeClock>();
  // Built without preferences, so the count lives in this object alone and time moves only with
  // the fake clock.
  PinThrottle throttle(clock);
  int guesses = 0;
  const qint64 started = clock->nowMillis();
  // 55 minutes stays inside the hour for which failures count, so none lapses during the loop. The
  // limit of 100 ends it if the waits fail to grow.
  while (guesses < 100 && clock->nowMillis() - started < 55 * 60'000) {
    const std::chrono::seconds wait = throttle.waitLeft();
    EXPECT_LE(wait, 300s);
    // Moves on by at least a second, since the free guesses have no wait and the clock would
    // otherwise stand still.
    clock->advance(std::max(wait, std::chrono::seconds(1)));
    ASSERT_EQ(throttle.waitLeft(), 0s) << "the owner may try after the wait";
    // begin counts a try as failed from the start, and matched takes it back. A try that is never
    // matched, like the next one, therefore stands as a wrong PIN.
    throttle.matched(throttle.begin());
    throttle.begin();  // a wrong guess
    ++guesses;
  }
  // With waits that double from 5 s and stop at 300 s, the ninth guess falls at 318 s and each
  // later one 300 s after the last. The nineteenth comes at 3318 s, past the 3300 s of the loop.
  EXPECT_LT(guesses, 25) << "guesses in 55 minutes";
  // Refused while there are failures from the last hour; the same call works once an hour has gone
  // by.
  EXPECT_FALSE(throttle.clear());
  clock->advance(1h);
  EXPECT_TRUE(throttle.clear()) << "an hour without failures";
  EXPECT_EQ(throttle.waitLeft(), 0s);
}

TEST(StaffPinThrottle, QuittingTheRegisterStartsNeitherTheCountNorTheWaitAfresh) {
  testing::TempAppFolder folder;
  auto clock = std::make_shared<testing::FakeClock>();
  auto stored = std::make_shared<Preferences>(folder.preferencesFile());
  await(stored->load());
  {
    // The throttle ends with this block, as when the register quits, while the clock and the file
    // live on.
    PinThrottle throttle(clock, stored);
    for (int failure = 0; failure < 3; ++failure) throttle.begin();
    ASSERT_EQ(throttle.waitLeft(), 5s);
  }
  // Writes land in order, so once this one is in the file the throttle's are too.
  ASSERT_TRUE(await(stored->setBool(QStringLiteral("written"), true)));

  // A second Preferences object reads the file from disk, so nothing can come over in memory. The
  // clock has not moved, so the full 5 s must still be left.
  auto reread = std::make_shared<Preferences>(folder.preferencesFile());
  await(reread->load());
  PinThrottle afterRestart(clock, reread);
  EXPECT_EQ(afterRestart.waitLeft(), 5s);
  clock->advance(5s);
  // The try is kept because matched needs it to know which failure to take back.
  const PinTry fourth = afterRestart.begin();
  EXPECT_EQ(afterRestart.waitLeft(), 10s) << "the fourth failure in the hour, not the first";
  afterRestart.matched(fourth);
  // Three failures remain, but their 5 s have already passed, so no wait is left.
  EXPECT_EQ(afterRestart.waitLeft(), 0s) << "a right PIN takes back its own try";
  ASSERT_TRUE(await(reread->setBool(QStringLiteral("written"), true)));
  // Three times, not four: the matched try is gone from the file as well.
  EXPECT_EQ(reread->getStringList(QStringLiteral("staff_pin_failure_times"))->size(), 3);
}

}  // namespace
}  // namespace morvado
