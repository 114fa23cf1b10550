/*
 * Checks the rules a checkout applies around the bill itself: the points it earns, the GST fields
 * it carries, and which customer it belongs to. The points and place-of-supply rules are plain
 * functions, run over tables of cases. The others read or write customers and so run on the
 * CheckoutTest fixture, whose seeded customer Asha starts with a spend of 100 and one visit.
 */
#include "billing/checkout_fixture.h"
#include "billing/valid_gstin.h"
#include "features/billing/data/checkout_customer.h"
#include "features/billing/data/checkout_gst_fields.h"
#include "features/billing/data/checkout_points.h"
#include "domain/gst_identification_number.h"

#include <gtest/gtest.h>

namespace morvado::testing {
namespace {

TEST(PointsEarnedForTest, OnePointPerSpendWholePointsOnly) {
  struct Case {
    double amount;
    bool enabled;
    double spendPerPoint;
    std::int64_t points;
  };
  // 250.40 at 100 per point earns 2, the rest being dropped. 0.30 at 0.10 must earn 3, although
  // dividing the doubles gives slightly less than 3 and would round down to 2. A zero or negative
  // spend per point, a negative amount and the extreme pair all earn nothing.
  const Case cases[] = {
      {250.40, true, 100, 2}, {250.40, false, 100, 0}, {250.40, true, 0, 0}, {0.30, true, 0.10, 3},
      {99.99, true, 100, 0},  {-50, true, 10, 0},      {300, true, -1, 0},   {1e300, true, 1e-300, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.amount << " at " << c.spendPerPoint << (c.enabled ? "" : " (off)"));
    EXPECT_EQ(pointsEarnedFor(Money::clampedFromRupees(c.amount), c.enabled, Money::clampedFromRupees(c.spendPerPoint)),
              c.points);
  }
}

TEST(GstCustomerFieldsTest, ThePlaceOfSupplyIsTheCustomersStateElseTheirGstinsElseTheShops) {
  // These are the first 14 characters of a GSTIN, without the check character that ends it. The
  // leading two digits are the state code expected below.
  const QString karnataka = gstinOf(QStringLiteral("29ABCDE1234F1Z"));
  const QString kerala = gstinOf(QStringLiteral("32ABCDE1234F1Z"));
  struct Case {
    const char* what;
    std::optional<Customer> customer;
    std::optional<QString> given;
    GstCustomerFields expected;
  };
  const std::optional<QString> shop = QStringLiteral("33");
  // The first GSTIN has a leading space and small letters, yet is expected back trimmed and in
  // capitals. An invalid one gives neither a number nor a state, even though it starts with 29, so
  // the shop's 33 applies. A blank stored state counts as none.
  const Case cases[] = {
      {"no customer", std::nullopt, std::nullopt, {std::nullopt, shop}},
      {"valid GSTIN, no state", Customer{.gstin = " " + karnataka.toLower()}, std::nullopt, {karnataka, "29"}},
      {"invalid GSTIN, no state", Customer{.gstin = "29ABCDE1234F1Z0"}, std::nullopt, {std::nullopt, shop}},
      {"stored state wins over the GSTIN", Customer{.gstin = karnataka, .stateCode = "27"}, std::nullopt,
       {karnataka, "27"}},
      {"blank stored state", Customer{.gstin = karnataka, .stateCode = " "}, std::nullopt, {karnataka, "29"}},
      {"a GSTIN given for the bill wins", Customer{.gstin = karnataka}, kerala, {kerala, "32"}},
      {"given without a customer", std::nullopt, kerala, {kerala, "32"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(gstCustomerFields(c.customer, c.given, shop), c.expected);
  }
}

class GstFieldsForTest : public CheckoutTest {};

// With invoicing off the fields stay empty although a customer is passed, and there is no plan for
// drawing an invoice number.
TEST_F(GstFieldsForTest, NothingIsReadOrDrawnWhileInvoicingIsOff) {
  const GstBillFields off =
      await(gstFieldsFor({.invoicingEnabled = false}, customers(), container->read(gstSeriesProvider), asha));
  EXPECT_EQ(off.customerGstin, std::nullopt);
  EXPECT_EQ(off.placeOfSupply, std::nullopt);
  EXPECT_FALSE(off.invoicePlan.has_value());

  // The saved state stands in for a shop without a valid GSTIN.
  GstBillFields on = await(gstFieldsFor({.invoicingEnabled = true, .invoicePrefix = " ", .savedShopState = "27"},
                                        customers(), container->read(gstSeriesProvider), std::nullopt));
  // An assertion that stops the test, because the next lines dereference the plan.
  ASSERT_TRUE(on.invoicePlan.has_value());
  // The blank prefix is handed on as it was saved, not trimmed or replaced.
  EXPECT_EQ(on.invoicePlan->prefix, QStringLiteral(" "));
  EXPECT_EQ(on.invoicePlan->counterFloor, 0);
  EXPECT_EQ(on.placeOfSupply, QStringLiteral("27"));
}

class ResolveBillCustomerTest : public CheckoutTest {};

TEST_F(ResolveBillCustomerTest, TypedTextsReplaceTheSelectionAndAKnownPhoneNamesItsCustomer) {
  // Stored with brackets, a space and a hyphen, while the cases type the same digits in other
  // forms: phones have to match by their digits.
  const std::int64_t ravi = addCustomer(QStringLiteral("Ravi"), QStringLiteral("(044) 2345-6789"));
  const Customer selected = customer(asha);
  struct Case {
    const char* what;
    // Whether a typed phone may be searched among the stored customers.
    bool lookUp;
    std::optional<Customer> selected;
    std::optional<QString> name;
    std::optional<QString> phone;
    ResolvedBillCustomer expected;
  };
  // A typed name changes only the name: Ravi typed over Asha keeps her phone and id. A known phone
  // switches to its owner, with the phone as stored, but a typed name still wins. An unknown phone
  // replaces the phone and leaves the selection's name and id. Without the look-up the phone stays
  // as typed and no customer is linked.
  const Case cases[] = {
      {"nothing", true, std::nullopt, std::nullopt, std::nullopt, {}},
      {"blank typing", true, std::nullopt, "  ", " ", {}},
      {"the selection", true, selected, std::nullopt, std::nullopt, {"Asha", "98400 12345", asha}},
      {"a typed name", true, selected, " Ravi ", std::nullopt, {"Ravi", "98400 12345", asha}},
      {"a typed phone of another customer", true, selected, std::nullopt, "04423456789",
       {"Ravi", "(044) 2345-6789", ravi}},
      {"a typed phone and name", true, selected, "Meena", "044 2345 6789", {"Meena", "(044) 2345-6789", ravi}},
      {"an unknown phone", true, selected, std::nullopt, "99999", {"Asha", "99999", asha}},
      {"no look-up", false, std::nullopt, std::nullopt, "04423456789", {std::nullopt, "04423456789", std::nullopt}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(await(resolveBillCustomer(customers(), c.lookUp, c.selected, c.name, c.phone)), c.expected);
  }
}

// Only the second bill names Asha, so her spend goes from 100 to 120 and her visits from 1 to 2.
// Had the first bill been counted for her too, the spend would be 175.5.
TEST_F(ResolveBillCustomerTest, OnlyABillWithACustomerIsRecordedOnThem) {
  await(recordBillForCustomer(customers(), Bill{.totalAmount = 55.5}));
  await(recordBillForCustomer(customers(), Bill{.totalAmount = 20, .customerId = asha}));
  // Read again from the database, as the recording returns no updated customer here.
  const Customer after = customer(asha);
  EXPECT_EQ(after.totalSpend, 120);
  EXPECT_EQ(after.visitCount, 2);
}

}  // namespace
}  // namespace morvado::testing
