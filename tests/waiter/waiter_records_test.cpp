// The waiter link's records as they go over the wire and into the preferences,
// and the addresses and links a phone is given.
#include "core/utils/json_field.h"
#include "core/utils/json_text.h"
#include "features/waiter/data/waiter_device.h"
#include "features/waiter/data/waiter_links.h"
#include "features/waiter/data/waiter_protocol.h"

#include <gtest/gtest.h>

namespace morvado {
namespace {

using Json = nlohmann::ordered_json;

// Records are compared as text, not as JSON values, so the order of the keys and the form of a
// number count too: 20 in place of 20.0 fails.
std::string text(const Json& json) { return jsonText(json).toStdString(); }

TEST(WaiterRecords, OptionalKeysAreWrittenOnlyWhenTheyCarrySomething) {
  struct Case {
    const char* what;
    Json written;
    const char* expected;
  };
  // Zeros and false stay in the text where the phone needs a value, such as occupied, itemCount
  // and available. Keys such as billed, lines, modifiers, tax and note appear only when set. A
  // note is trimmed first, so three spaces leave no key and "  less sugar " goes out as "less
  // sugar".
  const Case cases[] = {
      {"a free table", WaiterTable{.id = "t1", .name = "Table 1"}.toJson(),
       R"({"id":"t1","name":"Table 1","occupied":false,"itemCount":0.0,"total":0.0})"},
      {"a billed table with a line",
       WaiterTable{.id = "t2", .name = "Table 2", .occupied = true, .billed = true, .itemCount = 2, .total = 20,
                   .lines = {{.name = "Tea", .qty = 2, .total = 20}}}
           .toJson(),
       R"({"id":"t2","name":"Table 2","occupied":true,"billed":true,"itemCount":2.0,"total":20.0,)"
       R"("lines":[{"name":"Tea","qty":2.0,"total":20.0}]})"},
      {"a plain menu item", WaiterMenuItem{.id = 7, .name = "Tea", .price = 20, .categoryId = 3}.toJson(),
       R"({"id":7,"name":"Tea","price":20.0,"categoryId":3,"available":true})"},
      {"a menu item with everything",
       WaiterMenuItem{.id = 7, .name = "Tea", .price = 20, .categoryId = 3, .available = false,
                      .modifiers = {{.id = 4, .name = "Ginger", .extraPrice = 5}}, .tax = 5, .taxIncl = true,
                      .discPct = 10, .discAmt = 1.5}
           .toJson(),
       R"({"id":7,"name":"Tea","price":20.0,"categoryId":3,"available":false,)"
       R"("modifiers":[{"id":4,"name":"Ginger","extraPrice":5.0}],"tax":5.0,"taxIncl":true,"discPct":10.0,"discAmt":1.5})"},
      {"an order line with a blank note", WaiterOrderLine{.itemId = 7, .qty = 1, .note = "   "}.toJson(),
       R"({"itemId":7,"qty":1.0})"},
      {"an order line with add-ons and a note",
       WaiterOrderLine{.itemId = 7, .qty = 0.5, .modifierIds = {3, 9}, .note = "  less sugar "}.toJson(),
       R"({"itemId":7,"qty":0.5,"modifierIds":[3,9],"note":"less sugar"})"},
      {"a failed KOT",
       WaiterOrderResult{.kot = KotOutcome::failed, .kotError = "No printer", .table = {.id = "t1", .name = "T1"}}
           .toJson(),
       R"({"ok":true,"kot":"failed","kotError":"No printer","table":{"id":"t1","name":"T1","occupied":false,)"
       R"("itemCount":0.0,"total":0.0}})"},
      {"an unconfirmed KOT: its ticket stays on the register",
       WaiterOrderResult{.kot = KotOutcome::unconfirmed, .kotError = "No status answer", .table = {.id = "t1", .name = "T1"},
                         .unconfirmedKot = UnconfirmedKot{.ticketId = 4, .kotNo = 2}}
           .toJson(),
       R"({"ok":true,"kot":"unconfirmed","kotError":"No status answer","table":{"id":"t1","name":"T1","occupied":false,)"
       R"("itemCount":0.0,"total":0.0}})"},
  };
  for (const Case& c : cases) EXPECT_EQ(text(c.written), c.expected) << c.what;
}

TEST(WaiterRecords, ReadersTakeAnyNumberAndRefuseMissingOrMistypedKeys) {
  // Numbers for ids are cut, not rounded: 7.9 reads as 7 and 3.2 as 3. A whole number is accepted
  // for qty, although the writer puts 2.0.
  const WaiterOrderLine line = WaiterOrderLine::fromJson(Json::parse(R"({"itemId":7.9,"qty":2,"modifierIds":[3.2]})"));
  EXPECT_EQ(line.itemId, 7);
  EXPECT_EQ(line.qty, 2.0);
  EXPECT_EQ(line.modifierIds, std::vector<std::int64_t>{3});
  // In turn: itemId missing, itemId as text, modifierIds not a list, text inside that list, and a
  // note that is a number. An optional key may be absent, but once present it must have the right
  // type.
  for (const char* broken : {R"({"qty":1})", R"({"itemId":"7","qty":1})", R"({"itemId":7,"qty":1,"modifierIds":3})",
                             R"({"itemId":7,"qty":1,"modifierIds":["3"]})", R"({"itemId":7,"qty":1,"note":5})"}) {
    EXPECT_THROW(WaiterOrderLine::fromJson(Json::parse(broken)), JsonFieldError) << broken;
  }
  // The table is required even when the rest of the result is there.
  EXPECT_THROW(WaiterOrderResult::fromJson(Json::parse(R"({"ok":true,"kot":"printed"})")), JsonFieldError);
  // Without a kot key the result reads as failed, so a ticket is not taken for printed unless the
  // register said so.
  EXPECT_EQ(WaiterOrderResult::fromJson(Json::parse(R"({"table":{"id":"t1","name":"T1"}})")).kot, KotOutcome::failed);
  // Currency and available are both left out here and take their defaults, the rupee sign and
  // true.
  const WaiterMenu menu = WaiterMenu::fromJson(Json::parse(R"({"items":[{"id":1,"name":"Tea","price":20}]})"));
  EXPECT_EQ(menu.currency, QStringLiteral("₹"));
  ASSERT_EQ(menu.items.size(), 1u);
  EXPECT_TRUE(menu.items[0].available);
}

TEST(WaiterRecords, KotOutcomeNamesAreExact) {
  EXPECT_EQ(kotOutcomeFromName(QStringLiteral("printed")), KotOutcome::printed);
  EXPECT_EQ(kotOutcomeFromName(QStringLiteral("off")), KotOutcome::off);
  EXPECT_EQ(kotOutcomeFromName(QStringLiteral("unconfirmed")), KotOutcome::unconfirmed);
  // Wrong case, an empty name and no name at all fall back to failed instead of throwing.
  for (const std::optional<QString>& other : {std::optional<QString>(QStringLiteral("PRINTED")),
                                              std::optional<QString>(QString()), std::optional<QString>()}) {
    EXPECT_EQ(kotOutcomeFromName(other), KotOutcome::failed);
  }
}

TEST(WaiterRecords, TheLineEstimateClampsTheDiscountAndAddsTaxOnce) {
  const WaiterMenuItem byAmount{.tax = 5, .discAmt = 30};
  // The amount comes off each unit, not once off the line: (100 - 30) * 2 = 140, and 5% tax on
  // that gives 147.
  EXPECT_DOUBLE_EQ(byAmount.lineTotal(100, 2), 147.0);
  const WaiterMenuItem overDiscounted{.tax = 5, .discPct = 150};
  // 150% would bring the unit price to -50. It stops at zero, so neither the line nor its tax goes
  // negative.
  EXPECT_DOUBLE_EQ(overDiscounted.lineTotal(100, 2), 0.0);
  const WaiterMenuItem inclusive{.tax = 5, .taxIncl = true, .discPct = 10};
  // 10% off gives 90 a unit and 180 for two. The tax is already inside the price, so the 5% adds
  // nothing.
  EXPECT_DOUBLE_EQ(inclusive.lineTotal(100, 2), 180.0);
  const WaiterMenuItem plain{};
  EXPECT_DOUBLE_EQ(plain.lineTotal(1.005, 1), 1.01) << "1.005 is held as 1.00499..., the nudge rounds it up";
}

TEST(WaiterDeviceStore, RecordsOfEveryFormReadBackAndOnlyTheDigestIsWritten) {
  const QDateTime now(QDate(2026, 12, 15), QTime(10, 0));
  // 1,500 ms before 10:00:00 is 09:59:58.500, which shows that pairedAt keeps its milliseconds.
  // Every field is filled, so one that toJson or fromJson forgets shows up in the comparisons
  // below, apart from lastSeen.
  const WaiterDevice full{.tokenHash = QString(64, QLatin1Char('a')), .name = "Pixel", .pairedAt = now.addMSecs(-1500),
                          .lastSeen = now, .waiter = "Ravi", .approved = false, .ip = "192.168.1.31"};
  EXPECT_EQ(text(full.toJson()), R"({"tokenHash":")" + std::string(64, 'a') +
                                     R"(","name":"Pixel","pairedAt":"2026-12-15T09:59:58.500","waiter":"Ravi",)"
                                     R"("approved":false,"ip":"192.168.1.31"})");
  WaiterDevice back = WaiterDevice::fromJson(full.toJson(), now);
  EXPECT_FALSE(back.lastSeen) << "last seen is never stored";
  // Put back by hand so that the comparison of whole records can cover the remaining fields.
  back.lastSeen = full.lastSeen;
  EXPECT_EQ(back, full);

  // A digest alone makes a valid record. The name falls back to "Phone" and the pairing time to
  // the `now` passed in.
  const WaiterDevice bare = WaiterDevice::fromJson(Json::parse(R"({"tokenHash":"abc"})"), now);
  EXPECT_EQ(bare.name, QStringLiteral("Phone"));
  EXPECT_TRUE(bare.approved) << "records from before approval count as approved";
  EXPECT_EQ(bare.pairedAt, now);
  EXPECT_FALSE(bare.waiter || bare.ip);

  bool plain = false;
  // A record may hold the token itself instead of its digest. The reader hashes it and sets the
  // flag, which tells the caller that the stored form is out of date.
  const WaiterDevice earlier = WaiterDevice::fromJson(Json::parse(R"({"token":"0123456789abcdef"})"), now, &plain);
  EXPECT_TRUE(plain);
  EXPECT_EQ(earlier.tokenHash, waiterTokenHash(QStringLiteral("0123456789abcdef")));
  // The digest is spelled out as well as computed, because comparing with waiterTokenHash alone
  // would still pass if the hash changed, and phones already stored would then no longer be
  // recognised.
  EXPECT_EQ(earlier.tokenHash,
            QStringLiteral("9f9f5111f7b27a781f1f1ddde5ebc2dd2b796bfc7365c9c28b548e564176929f"));  // sha256sum of it

  // Six decimals are cut to milliseconds: .123456 becomes 123.
  const WaiterDevice micro =
      WaiterDevice::fromJson(Json::parse(R"({"tokenHash":"a","pairedAt":"2026-01-02T03:04:05.123456"})"), now);
  EXPECT_EQ(micro.pairedAt, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 123)));
  // A record with neither tokenHash nor token is refused like the mistyped ones, as nothing would
  // tie it to a phone.
  for (const char* broken : {R"({"tokenHash":5})", R"({"token":5})", R"({})", R"({"tokenHash":"a","approved":"yes"})",
                             R"({"tokenHash":"a","name":3})"}) {
    EXPECT_THROW(WaiterDevice::fromJson(Json::parse(broken), now), JsonFieldError) << broken;
  }
}

TEST(WaiterLinks, PrivateAddressesComeFirstAndLinksCarryTheCode) {
  EXPECT_EQ(orderLanAddresses({"203.0.113.5", "192.168.1.20", "10.0.0.4", "169.254.3.1"}),
            QStringList({"192.168.1.20", "10.0.0.4", "203.0.113.5"}));
  // The private block runs from 172.16 to 172.31, so 172.15 and 172.32 on either side of it count
  // as public. The address given twice is listed once.
  EXPECT_EQ(orderLanAddresses({"172.15.0.1", "172.16.0.1", "172.32.0.1", "172.31.255.1", "172.16.0.1"}),
            QStringList({"172.16.0.1", "172.31.255.1", "172.15.0.1", "172.32.0.1"}));
  EXPECT_EQ(waiterWebLink("192.168.1.20", 8737, "482913"), QStringLiteral("http://192.168.1.20:8737/?code=482913"));
  EXPECT_EQ(kitchenWebLink("192.168.1.20", 8737, "482913"),
            QStringLiteral("http://192.168.1.20:8737/kitchen?code=482913"));
}

TEST(WaiterTokens, DigestsCompareWithoutEarlyExit) {
  EXPECT_TRUE(equalInConstantTime("abc", "abc"));
  EXPECT_FALSE(equalInConstantTime("abc", "abd"));
  // Different lengths are unequal even when one string is the beginning of the other.
  EXPECT_FALSE(equalInConstantTime("abc", "ab"));
  EXPECT_FALSE(equalInConstantTime("", "a"));
}

}  // namespace
}  // namespace morvado
