/*
 * Checks the figures of a month's GST return as GstReturns::compute works them out from stored
 * bills and returns. The database tests write their documents with addSale and addReturn, call
 * march(), and compare the tables of the result: rows per invoice and rate, groups per place and
 * rate, credit notes, HSN rows, document series and warnings. The amounts are added up unrounded
 * and rounded when they are read, so sums over different tables can be compared to the paisa. The
 * last two tests need no database and check the order of document numbers and the codes for sell
 * units.
 */
#include "reports/sales_database.h"

#include "core/database/generated/items_table.h"
#include "domain/gst_identification_number.h"
#include "features/gst/data/gst_returns.h"

#include <gtest/gtest.h>

#include <random>

namespace morvado {
namespace testing {
namespace {

// The first two digits of a GSTIN are its state code, so kShop and kLocalBuyer are in one state
// and kBuyer is in another. Each literal is one character short; gstinOf completes it with the
// check character.
const QString kShop = gstinOf("33AABCS1234F1Z");        // Tamil Nadu
const QString kBuyer = gstinOf("29AAGCB7383J1Z");       // Karnataka
const QString kLocalBuyer = gstinOf("33AAACR5055K1Z");  // Tamil Nadu

class GstReturnsTest : public SalesDatabaseTest {
 protected:
  // By default the shop has a valid GSTIN and no saved state. Passing std::nullopt as the first
  // argument means a shop without a GSTIN, which is not the same as leaving the argument out.
  GstReturnData march(std::optional<QString> shopGstin = kShop, std::optional<QString> savedState = std::nullopt) {
    return await(GstReturns::compute(*db, ReportRange::month(2025, 3, india), shopGstin, savedState));
  }

  // The reference points into the caller's rows, so the GstReturnData must outlive it. A missing
  // code throws, which fails the test with the code in the message instead of reading past the
  // end. The first row with the code is returned, whatever its rate or unit.
  static const GstHsnRow& hsn(const std::vector<GstHsnRow>& rows, const QString& code) {
    const auto found = std::find_if(rows.begin(), rows.end(), [&](const GstHsnRow& row) { return row.hsn == code; });
    if (found == rows.end()) throw std::runtime_error("no HSN row " + code.toStdString());
    return *found;
  }
  // The rates are compared exactly, which holds because the tests ask for whole numbers such as 5
  // or 18. An empty place finds the group of sales that have no place of supply.
  static const GstB2csGroup& b2cs(const GstReturnData& data, const QString& place, double rate) {
    for (const GstB2csGroup& group : data.b2cs) {
      if (group.placeOfSupply == place && group.rate == rate) return group;
    }
    throw std::runtime_error("no B2CS group");
  }
};

// With lines of 600 and 400 on a bill of 900, the bill discount is spread over them: 540 and 360.
TEST_F(GstReturnsTest, ABillDiscountIsSpreadOverTheLinesInProportion) {
  addSale({.at = at(3, 10),
           .lines = {{.name = QStringLiteral("Kurta"), .total = 600, .taxPercent = 5, .hsn = QStringLiteral("6205")},
                     {.name = QStringLiteral("Dupatta"), .total = 400, .taxPercent = 5, .hsn = QStringLiteral("6214")}},
           .total = 900});
  const GstReturnData data = march();
  EXPECT_EQ(hsn(data.hsnB2c, QStringLiteral("6205")).value.rounded(), rupees("540.00"));
  EXPECT_EQ(hsn(data.hsnB2c, QStringLiteral("6214")).value.rounded(), rupees("360.00"));
  // 900 at 5 % within the state: 857.14 taxable, the 42.86 tax split with the odd paisa to CGST.
  const GstB2csGroup& group = b2cs(data, QStringLiteral("33"), 5);
  // GstFigures lists the taxable value, then integrated tax, then the two halves for a sale within
  // the state. 900 / 1.05 is 857.1428…, and each half of the tax is 21.4285…, so the shown figures
  // add up to 857.14 + 21.43 + 21.43 = 900.00 again.
  EXPECT_EQ(group.amounts.shown(), (GstFigures{rupees("857.14"), {}, rupees("21.43"), rupees("21.43")}));
  EXPECT_EQ(data.totals.shown(), group.amounts.shown());
  EXPECT_EQ(data.invoiceCount, 1);
}

// An unregistered buyer in another state: a bill of exactly one lakh is a small supply, one paisa more a large one.
TEST_F(GstReturnsTest, ALargeInterStateInvoiceIsOneOfMoreThanOneLakh) {
  addSale({.at = at(3, 10),
           .lines = {{.total = 100000, .taxPercent = 18}},
           .placeOfSupply = QStringLiteral("29"),
           .invoiceNo = QStringLiteral("INV/2024-25/0001")});
  addSale({.at = at(4, 10),
           .lines = {{.total = 100000.01, .taxPercent = 18}},
           .placeOfSupply = QStringLiteral("29"),
           .invoiceNo = QStringLiteral("INV/2024-25/0002")});
  const GstReturnData data = march();

  ASSERT_EQ(data.b2cl.size(), 1u);
  EXPECT_EQ(data.b2cl[0].invoiceNo, QStringLiteral("INV/2024-25/0002"));
  EXPECT_EQ(data.b2cl[0].invoiceValue, rupees("100000.01"));
  // 100000.01 / 1.18 is 84745.7711… with 15254.2388… tax. The taxable value is one paisa above
  // that of the smaller bill, and the tax rounds to the same figure.
  EXPECT_EQ(data.b2cl[0].amounts.shown(), (GstFigures{rupees("84745.77"), rupees("15254.24"), {}, {}}));
  ASSERT_EQ(data.b2cs.size(), 1u);
  EXPECT_EQ(data.b2cs[0].amounts.shown(), (GstFigures{rupees("84745.76"), rupees("15254.24"), {}, {}}));
  ASSERT_EQ(data.interStateUnregistered.size(), 1u);
  EXPECT_EQ(data.interStateUnregistered[0].stateCode, QStringLiteral("29"));
  // The large and the small bill both count here: 84745.7627… + 84745.7711… = 169491.5338…,
  // rounded once after adding.
  EXPECT_EQ(data.interStateUnregistered[0].amounts.taxable(), rupees("169491.53"));
  EXPECT_TRUE(data.b2b.empty());
}

TEST_F(GstReturnsTest, OnlyABuyerWithAValidGstinMakesABillBusinessToBusiness) {
  // The lines come to 1180 + 105 + 50 = 1335, the value repeated in each rate row. The GSTIN is
  // stored with a leading space and in lower case, and still has to be recognised and reported in
  // its normal form.
  addSale({.at = at(3, 10),
           .lines = {{.total = 1180, .taxPercent = 18}, {.total = 105, .taxPercent = 5}, {.total = 50}},
           .gstin = QStringLiteral(" ") + kBuyer.toLower(),
           .placeOfSupply = QStringLiteral("29"),
           .invoiceNo = QStringLiteral("INV/2024-25/0007"),
           .customerName = QStringLiteral("Bharat Traders")});
  // No place of supply is given, so this sale belongs to the shop's own state 33. The 29 at the
  // start of the refused GSTIN does not make it a sale to Karnataka.
  addSale({.at = at(4, 10), .lines = {{.total = 118, .taxPercent = 18}}, .gstin = QStringLiteral("29ABCDE1234F1Z0")});
  const GstReturnData data = march();

  // One row per rate, each with the whole invoice's value; the 0 % line too, with no tax.
  ASSERT_EQ(data.b2b.size(), 3u);
  for (const GstInvoiceRateRow& row : data.b2b) {
    EXPECT_EQ(row.invoiceNo, QStringLiteral("INV/2024-25/0007"));
    EXPECT_EQ(row.invoiceValue, rupees("1335.00"));
    EXPECT_EQ(row.gstin, kBuyer);
    EXPECT_EQ(row.customerName, QStringLiteral("Bharat Traders"));
  }
  EXPECT_EQ(data.b2b[0].amounts.shown(), (GstFigures{rupees("1000.00"), rupees("180.00"), {}, {}}));
  EXPECT_EQ(data.b2b[1].amounts.shown(), (GstFigures{rupees("100.00"), rupees("5.00"), {}, {}}));
  EXPECT_EQ(data.b2b[2].rate, 0);
  EXPECT_EQ(data.b2b[2].amounts.shown(), (GstFigures{rupees("50.00"), {}, {}, {}}));
  // The 0 % line counts as nil rated and stays out of the totals: 1000 + 100 from the first bill
  // and 100 from the second make 1200.
  EXPECT_EQ(data.nilRated.rounded(), rupees("50.00"));
  EXPECT_EQ(data.totals.taxable(), rupees("1200.00"));
  // Sales to registered buyers are not inter-state supplies to unregistered persons.
  EXPECT_TRUE(data.interStateUnregistered.empty());
  Money hsnTax;
  // Only the registered buyer's lines are in this table: 180 + 5 = 185. The 18 of tax on the
  // second bill is not among them.
  for (const GstHsnRow& row : data.hsnB2b) hsnTax += row.amounts.tax();
  EXPECT_EQ(hsnTax, rupees("185.00"));
  // The bill with a GSTIN that fails its check character is a sale to an unregistered buyer, and said so.
  EXPECT_EQ(b2cs(data, QStringLiteral("33"), 18).amounts.taxable(), rupees("100.00"));
  // The lines have no HSN codes, which is warned of as well, so the GSTIN warning is looked for at
  // the end of the list.
  EXPECT_EQ(data.warnings.last(), QStringLiteral("1 invoice(s) carry a buyer GSTIN that is not valid — they are "
                                                 "reported as sales to unregistered buyers."));
}

TEST_F(GstReturnsTest, AVoidedBillCountsOnlyAsACancelledDocument) {
  addSale({.at = at(3, 10),
           .lines = {{.total = 118, .taxPercent = 18, .hsn = QStringLiteral("0401")}},
           .invoiceNo = QStringLiteral("INV/2024-25/0009")});
  addSale({.at = at(4, 10),
           .lines = {{.total = 500, .taxPercent = 18, .hsn = QStringLiteral("9999")}},
           .voided = true,
           .invoiceNo = QStringLiteral("INV/2024-25/0010")});
  // Without lines this bill adds no supply and is left out of invoiceCount, but its number was
  // used, so it still extends the document series to 0011.
  addSale({.at = at(5, 10), .archived = true, .invoiceNo = QStringLiteral("INV/2024-25/0011")});  // no lines
  const GstReturnData data = march();

  EXPECT_EQ(data.invoiceCount, 1);
  EXPECT_EQ(data.cancelledCount, 1);
  EXPECT_EQ(data.totals.taxable(), rupees("100.00"));
  // Just the row for 0401: the voided line's code 9999 must not appear.
  EXPECT_EQ(data.hsnB2c.size(), 1u);
  ASSERT_EQ(data.docs.size(), 1u);
  EXPECT_EQ(data.docs[0].nature, QStringLiteral("Invoices for outward supply"));
  EXPECT_EQ(data.docs[0].from, QStringLiteral("INV/2024-25/0009"));
  EXPECT_EQ(data.docs[0].to, QStringLiteral("INV/2024-25/0011"));
  // The series counts every number used, 0009 to 0011, while invoiceCount above is 1 and one of
  // the three is cancelled.
  EXPECT_EQ(data.docs[0].total, 3);
  EXPECT_EQ(data.docs[0].cancelled, 1);
}

TEST_F(GstReturnsTest, CreditNotesGoByTheBuyerOfTheBillTheyReturnFrom) {
  // The fourth argument of at() is the month: the bills are from February and only their returns
  // fall in March. The figures of March therefore hold returns without the sales they reduce, and
  // go below zero.
  const std::int64_t registered = addSale({.at = at(20, 10, 0, 2),
                                           .lines = {{.total = 2360, .taxPercent = 18}},
                                           .gstin = kLocalBuyer,
                                           .customerName = QStringLiteral("Ravi Stores")});
  // The bill is archived, and the return must still find it to learn its value and place of
  // supply.
  const std::int64_t large = addSale({.at = at(21, 10, 0, 2),
                                      .lines = {{.total = 150000, .taxPercent = 12}},
                                      .archived = true,
                                      .placeOfSupply = QStringLiteral("29")});
  const std::int64_t small = addSale(
      {.at = at(22, 10, 0, 2), .lines = {{.total = 100000, .taxPercent = 12}}, .placeOfSupply = QStringLiteral("29")});
  addReturn({.at = at(2, 11),
             .billId = registered,
             .lines = {{.total = 1180, .taxPercent = 18, .hsn = QStringLiteral("3401")},
                       {.total = 100, .taxPercent = 0, .hsn = QStringLiteral("4901")}},
             .creditNoteNo = QStringLiteral("CN/2024-25/0001")});
  // 11200 is far below one lakh, but the value of the bill decides, not that of the note: a return
  // from the bill of 150000 is listed singly in cdnur.
  addReturn({.at = at(3, 11), .billId = large, .lines = {{.total = 11200, .taxPercent = 12}}});
  const std::int64_t toSmall =
      addReturn({.at = at(4, 11), .billId = small, .lines = {{.total = 1120, .taxPercent = 12}}});
  // No bill has the number 999, so neither buyer nor place can be looked up for this return.
  addReturn({.at = at(5, 11), .billId = 999, .lines = {{.total = 105, .taxPercent = 5}}});
  const GstReturnData data = march();

  ASSERT_EQ(data.cdnr.size(), 2u);
  EXPECT_EQ(data.cdnr[0].noteNo, QStringLiteral("CN/2024-25/0001"));
  // One note, two rates: both rows carry the full 1180 + 100. Figures in the note tables are
  // positive, while the same return lowers the totals and HSN rows.
  EXPECT_EQ(data.cdnr[0].noteValue, rupees("1280.00"));
  EXPECT_EQ(data.cdnr[0].gstin, kLocalBuyer);
  EXPECT_EQ(data.cdnr[0].amounts.shown(), (GstFigures{rupees("1000.00"), {}, rupees("90.00"), rupees("90.00")}));
  EXPECT_EQ(data.cdnr[1].rate, 0);
  EXPECT_EQ(data.cdnr[1].amounts.taxable(), rupees("100.00"));

  ASSERT_EQ(data.cdnur.size(), 1u);
  // A return stored without a credit note number goes by its id, here the second return.
  EXPECT_EQ(data.cdnur[0].noteNo, QStringLiteral("CN-2"));
  EXPECT_EQ(data.cdnur[0].amounts.shown(), (GstFigures{rupees("10000.00"), rupees("1200.00"), {}, {}}));

  // The small bill's group ends below zero: its sale was in February.
  EXPECT_EQ(b2cs(data, QStringLiteral("29"), 12).amounts.taxable(), -rupees("1000.00"));
  // A return whose bill is gone is an unregistered sale of the shop's own state.
  EXPECT_EQ(b2cs(data, QStringLiteral("33"), 5).amounts.shown(),
            (GstFigures{-rupees("100.00"), {}, -rupees("2.50"), -rupees("2.50")}));

  // 1000 + 10000 + 1000 + 100, all taken back. The 100 at 0 % is not part of this and shows in
  // nilRated below.
  EXPECT_EQ(data.totals.taxable(), -rupees("12100.00"));
  EXPECT_EQ(data.nilRated.rounded(), -rupees("100.00"));
  ASSERT_EQ(data.interStateUnregistered.size(), 1u);
  // The returns from the large and the small bill together: 10000 + 1000 taxable and 1200 + 120
  // tax.
  EXPECT_EQ(data.interStateUnregistered[0].amounts.shown(), (GstFigures{-rupees("11000.00"), -rupees("1320.00"), {}, {}}));
  EXPECT_EQ(hsn(data.hsnB2b, QStringLiteral("3401")).value.rounded(), -rupees("1180.00"));
  EXPECT_EQ(hsn(data.hsnB2b, QStringLiteral("3401")).quantity, -1);

  // No bill in March: no invoice series, only the notes.
  ASSERT_EQ(data.docs.size(), 1u);
  EXPECT_EQ(data.docs[0].nature, QStringLiteral("Credit Note"));
  EXPECT_EQ(data.docs[0].total, 4);
  EXPECT_EQ(data.docs[0].from, QStringLiteral("CN/2024-25/0001"));
  // The notes are ordered by their last number, so CN/2024-25/0001 counts as 1 and comes before
  // CN-4 although the texts have different forms.
  EXPECT_EQ(data.docs[0].to, QStringLiteral("CN-") + QString::number(toSmall + 1));
  EXPECT_EQ(data.invoiceCount, 0);
}

TEST_F(GstReturnsTest, WithoutAShopStateEverySupplyIsWithinTheState) {
  addSale({.at = at(3, 10), .lines = {{.total = 105, .taxPercent = 5}}, .placeOfSupply = QStringLiteral("29")});
  addSale({.at = at(4, 10), .lines = {{.total = 105, .taxPercent = 5}}});
  // The text begins with 33 but is not a valid GSTIN, so no state is taken from it.
  const GstReturnData data = march(QStringLiteral("33ABC"));

  EXPECT_EQ(data.warnings.front(),
            QStringLiteral("Shop GSTIN is missing or invalid — add it in Shop Profile before filing."));
  EXPECT_TRUE(data.interStateUnregistered.empty());
  EXPECT_EQ(data.totals.shown(), (GstFigures{rupees("200.00"), {}, rupees("5.00"), rupees("5.00")}));
  // The place of supply is kept as the group's key even though the tax is split as within the
  // state. The sale without a place gets a group with an empty key.
  EXPECT_EQ(b2cs(data, QStringLiteral("29"), 5).amounts.taxable(), rupees("100.00"));
  EXPECT_EQ(b2cs(data, QString(), 5).amounts.taxable(), rupees("100.00"));
  // The saved state stands in for a missing GSTIN.
  EXPECT_EQ(march(std::nullopt, QStringLiteral("33")).interStateUnregistered.size(), 1u);
}

TEST_F(GstReturnsTest, LinesWithoutHsnAreReportedAsNaAndWarnedOf) {
  // One line has no HSN at all and the other a blank one. Both must count as missing and fall into
  // the same row, 1.5 + 1.7 = 3.2, while the warning counts the two lines and not the one row.
  // With no unit given anywhere, the code is NOS.
  addSale({.at = at(3, 10),
           .lines = {{.name = QStringLiteral("Rice"), .quantity = 1.5, .total = 105, .taxPercent = 5},
                     {.name = QStringLiteral("Rice"),
                      .quantity = 1.7,
                      .total = 119,
                      .taxPercent = 5,
                      .hsn = QStringLiteral(" ")}}});
  const GstReturnData data = march();
  ASSERT_EQ(data.hsnB2c.size(), 1u);
  EXPECT_EQ(data.hsnB2c[0].hsn, QStringLiteral("NA"));
  EXPECT_EQ(data.hsnB2c[0].quantity, 3.2);
  EXPECT_EQ(data.hsnB2c[0].uqc, QStringLiteral("NOS"));
  EXPECT_EQ(data.warnings, QStringList{QStringLiteral("2 sold line(s) have no HSN code — they are reported as \"NA\". "
                                                      "Add HSN codes in Inventory.")});
}

// A line is summed in the unit it was sold in: rice sold by the kilogram stays KGS after the catalogue has gone over
// to packs, and its return takes back from that row; a line stored before bills kept units takes the item's.
TEST_F(GstReturnsTest, TheQuantityCodeIsTheUnitTheLineWasSoldIn) {
  // The catalogue units differ on purpose from what the bill says: rice is PAC here but KGS on its
  // line, while the oil line names no unit and has to fall back on LTR.
  const std::int64_t rice = await(db->insert(
      db->items(), ItemsCompanion::insert(QStringLiteral("Rice"), 1, 60, {.sellUnit = QStringLiteral("PAC")})));
  const std::int64_t oil = await(db->insert(
      db->items(), ItemsCompanion::insert(QStringLiteral("Oil"), 1, 150, {.sellUnit = QStringLiteral("LTR")})));
  const std::int64_t bill = addSale({.at = at(3, 10),
                                     .lines = {{.name = QStringLiteral("Rice"),
                                                .quantity = 1.5,
                                                .total = 90,
                                                .taxPercent = 5,
                                                .hsn = QStringLiteral("1006"),
                                                .itemId = rice,
                                                .sellUnit = QStringLiteral("KGS")},
                                               {.name = QStringLiteral("Oil"),
                                                .quantity = 2,
                                                .total = 300,
                                                .taxPercent = 5,
                                                .hsn = QStringLiteral("1508"),
                                                .itemId = oil}}});
  // The return names no unit itself; it has to take KGS from the bill it belongs to.
  addReturn({.at = at(4, 10),
             .billId = bill,
             .lines = {{.name = QStringLiteral("Rice"),
                        .quantity = 0.5,
                        .total = 30,
                        .taxPercent = 5,
                        .hsn = QStringLiteral("1006"),
                        .itemId = rice}}});
  const GstReturnData data = march();
  // Had the return been counted in the catalogue's PAC, rice would have two rows and this would be
  // 3. Instead 1.5 - 0.5 leaves 1 and 90 - 30 leaves 60.
  ASSERT_EQ(data.hsnB2c.size(), 2u);
  const GstHsnRow& sold = hsn(data.hsnB2c, QStringLiteral("1006"));
  EXPECT_EQ(sold.uqc, QStringLiteral("KGS"));
  EXPECT_EQ(sold.quantity, 1);
  EXPECT_EQ(sold.value.rounded(), rupees("60.00"));
  EXPECT_EQ(hsn(data.hsnB2c, QStringLiteral("1508")).uqc, QStringLiteral("LTR"));
}

// Whatever the bills, every figure is rounded once from the same unrounded sums: the tables hold the month's supplies
// and the HSN summary the same, their values make the stored bills, State tax equals Central tax in every row, group
// and total, and the rounded figures come within the odd paisa of their rounding of the stored total.
TEST_F(GstReturnsTest, EveryTableHoldsTheStoredBillsAndStateTaxEqualsCentralTax) {
  // The seed is fixed, so each run makes the same bills. Adding or removing a call of random()
  // changes all the bills after it.
  std::mt19937 random(34);
  const double rates[] = {0, 5, 12, 18, 28, 0.25, 3};
  const QString places[] = {QStringLiteral("33"), QStringLiteral("29"), QString()};
  Money stored;
  for (int bill = 0; bill < 150; ++bill) {
    std::vector<SaleLine> lines;
    double sum = 0;
    for (int line = 0; line < 1 + static_cast<int>(random() % 4); ++line) {
      // Gives 0.01 to 1000.00, never zero. Four such lines stay far below one lakh, so these bills
      // do not reach the table of large invoices.
      const double total = static_cast<double>(random() % 100000) / 100.0 + 0.01;
      lines.push_back({.quantity = 1,
                       .total = total,
                       .taxPercent = rates[random() % 7],
                       .hsn = QString::number(1000 + random() % 5)});
      sum += total;
    }
    // About half the bills get 7 % off, so that their discount has to be spread over the lines.
    // The total is rounded to the paisa before it is stored, so that stored adds up exactly what
    // the bills hold.
    const double total = Money::fromRupees(sum * (random() % 2 == 0 ? 1.0 : 0.93)).rupees();
    stored += Money::fromRupees(total);
    // The remainders mix the cases: each fifth bill has a registered buyer, the places take turns,
    // and the archived bills are those with place 33.
    addSale({.at = at(1 + bill % 28, 10),
             .lines = lines,
             .total = total,
             .archived = bill % 3 == 0,
             .gstin = bill % 5 == 0 ? std::optional(kBuyer) : std::nullopt,
             .placeOfSupply = places[bill % 3]});
  }
  const GstReturnData data = march();

  GstTaxAmounts rows;
  for (const auto* table : {&data.b2b, &data.b2cl}) {
    for (const GstInvoiceRateRow& row : *table) {
      EXPECT_EQ(row.amounts.cgst(), row.amounts.sgst());
      rows += row.amounts;
    }
  }
  for (const GstB2csGroup& group : data.b2cs) {
    EXPECT_EQ(group.amounts.cgst(), group.amounts.sgst());
    rows += group.amounts;
  }
  GstTaxAmounts supplies = data.totals;
  // The tables include the 0 % sales but the totals do not, so the nil-rated amount is added with
  // no tax before the two are compared.
  supplies.add(false, data.nilRated, UnroundedAmount());
  EXPECT_EQ(rows.shown(), supplies.shown());
  EXPECT_EQ(data.totals.cgst(), data.totals.sgst());

  UnroundedAmount hsnValues;
  GstTaxAmounts hsnSums;
  for (const auto* table : {&data.hsnB2b, &data.hsnB2c}) {
    for (const GstHsnRow& row : *table) {
      EXPECT_EQ(row.amounts.cgst(), row.amounts.sgst());
      hsnValues += row.value;
      hsnSums += row.amounts;
    }
  }
  // Must match to the paisa: spreading a discount over the lines may neither lose nor add
  // anything.
  EXPECT_EQ(hsnValues.rounded(), stored);
  EXPECT_EQ(hsnSums.shown(), rows.shown());
  const Money gap = rows.taxable() + rows.tax() - stored;
  // At most four figures are rounded, the taxable value and three taxes, each by half a paisa or
  // less, which makes 2 paise the limit.
  EXPECT_LE(std::abs(gap.paise()), 2) << gap.decimalText();
}

// Compared as texts, "9" would come after "10" and "CN-2" after "CN-11"; the digits at the end
// have to be read as numbers. Each pair is tried both ways round, so the comparison must also
// change its sign when its arguments are swapped.
TEST(GstDocumentOrder, ComparesTheLastRunOfDigitsThenTheText) {
  const struct {
    const char* first;
    const char* second;
  } ordered[] = {
      {"INV/2024-25/0009", "INV/2024-25/0010"},
      {"9", "10"},
      {"CN-2", "CN-11"},
      {"A", "B"},                                         // no digits: as texts
      {"INV/2024-25/0010", "X/0010"},                     // equal numbers: as texts
      {"99999999999999999999", "99999999999999999999A"},  // too long for a number: as texts
  };
  for (const auto& pair : ordered) {
    EXPECT_LT(GstReturns::compareDocumentNumbers(QString::fromLatin1(pair.first), QString::fromLatin1(pair.second)), 0)
        << pair.first << " " << pair.second;
    EXPECT_GT(GstReturns::compareDocumentNumbers(QString::fromLatin1(pair.second), QString::fromLatin1(pair.first)), 0);
  }
}

// Upper and lower case make no difference, and "Pack" is known beside the short codes. A unit the
// mapping does not know, here GRM, gives NOS just as a missing one does.
TEST(GstUnitCodes, MapSellUnitsToTheirQuantityCodes) {
  const std::pair<std::optional<QString>, const char*> cases[] = {
      {QStringLiteral("kg"), "KGS"},  {QStringLiteral("Pack"), "PAC"}, {std::nullopt, "NOS"},
      {QStringLiteral("GRM"), "NOS"}, {QStringLiteral("ml"), "MLT"},   {QStringLiteral("DOZ"), "DOZ"},
  };
  for (const auto& [unit, code] : cases) EXPECT_EQ(uqcFor(unit), QString::fromLatin1(code));
}

}  // namespace
}  // namespace testing
}  // namespace morvado
