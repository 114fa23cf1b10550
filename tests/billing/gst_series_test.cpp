/*
 * Exercises the numbering of invoices and credit notes, from the text of a single number up to the
 * series that hands them out. A number is drawn, its document is written and the draw is then
 * confirmed or released; the next draw of the same kind waits for that. The count is kept in
 * preferences under a key of kind and year, and is also checked against the numbers already stored
 * on bills and returns, so the tests seed either side and restart between draws. The plain tests
 * cover formatting, reading back and the prefix rules on which the series rests.
 */
#include "features/billing/data/gst_series.h"

#include "billing/numbering_fixture.h"

#include <gtest/gtest.h>

namespace morvado::testing {
namespace {

using nlohmann::json;

class GstSeriesTest : public NumberingTest {
 protected:
  // Looked up again on each call and not kept in a field, so no test carries a series across
  // restartWithoutPreferences().
  std::shared_ptr<GstSeries> series() { return container->read(gstSeriesProvider); }

  QString invoice(const QString& prefix = QStringLiteral("INV")) { return confirmed(series()->nextInvoiceNo(prefix)); }
  QString creditNote() { return confirmed(series()->nextCreditNoteNo()); }
  // Draws, writes the bill with the invoice number, confirms.
  QString storedInvoice() {
    // The draw stays open while the bill is inserted, so the bill exists by the time the number is
    // confirmed.
    NumberDraw draw = await(series()->nextInvoiceNo(QStringLiteral("INV")));
    insertBill({.invoiceNo = draw.text()});
    await(draw.confirm());
    return draw.text();
  }

 private:
  // Moves the counter on without writing any document, which suits tests that look at the stored
  // count alone.
  static QString confirmed(Task<NumberDraw> drawing) {
    NumberDraw draw = await(std::move(drawing));
    await(draw.confirm());
    return draw.text();
  }
};

TEST_F(GstSeriesTest, EachKindCountsOnItsOwnUnderEveryHead) {
  EXPECT_EQ(invoice(), QStringLiteral("INV/2025-26/0001"));
  // A blank prefix falls back to INV and a padded one is trimmed. The head does not start a count
  // of its own: A1 takes 0003 after INV's 0002.
  EXPECT_EQ(invoice(QStringLiteral("   ")), QStringLiteral("INV/2025-26/0002"));
  EXPECT_EQ(invoice(QStringLiteral(" A1 ")), QStringLiteral("A1/2025-26/0003"));
  EXPECT_EQ(creditNote(), QStringLiteral("CN/2025-26/0001"));
  EXPECT_EQ(creditNote(), QStringLiteral("CN/2025-26/0002"));
  EXPECT_EQ(invoice(), QStringLiteral("INV/2025-26/0004"));
  EXPECT_EQ(storedInt(QStringLiteral("gst_series_inv_2025-26")), 4);
  EXPECT_EQ(storedInt(QStringLiteral("gst_series_cn_2025-26")), 2);
}

TEST_F(GstSeriesTest, TheSeriesStartsAgainOnTheFirstOfApril) {
  writePreferences({{"gst_series_inv_2025-26", 41}, {"gst_series_cn_2025-26", 6}});
  // One second before midnight on 31 March still continues the old year, 41 to 42. Two seconds
  // later the new year's key has no count yet, so both kinds begin at 1, and the old year's
  // counter stays at 42.
  clock->setNow(QDateTime(QDate(2026, 3, 31), QTime(23, 59, 59)));
  EXPECT_EQ(invoice(), QStringLiteral("INV/2025-26/0042"));
  clock->setNow(QDateTime(QDate(2026, 4, 1), QTime(0, 0, 1)));
  EXPECT_EQ(invoice(), QStringLiteral("INV/2026-27/0001"));
  EXPECT_EQ(creditNote(), QStringLiteral("CN/2026-27/0001"));
  EXPECT_EQ(storedInt(QStringLiteral("gst_series_inv_2025-26")), 42);
  EXPECT_EQ(storedInt(QStringLiteral("gst_series_inv_2026-27")), 1);
}

TEST_F(GstSeriesTest, ANumberIsAboveTheHighestOfItsYearStoredAfterThePreferencesWereLost) {
  // A register that gave out invoices up to 57 and credit notes up to 7 this year, under several heads.
  writePreferences({{"gst_series_inv_2025-26", 57}, {"gst_series_cn_2025-26", 7}, {"gst_series_inv_2024-25", 999}});
  const QDateTime lastYear(QDate(2025, 3, 20), QTime(10, 0));
  insertBill({.invoiceNo = QStringLiteral("INV/2025-26/0041")});
  // A bill from the first seconds of 1 April belongs to the new year, though its low number must
  // not win over 0041.
  insertBill(
      {.billDateTime = QDateTime(QDate(2025, 4, 1), QTime(0, 0, 5)), .invoiceNo = QStringLiteral("INV/2025-26/0002")});
  insertBill({.billDateTime = lastYear, .invoiceNo = QStringLiteral("INV/2024-25/0900")});
  insertBill({.invoiceNo = std::nullopt});
  // The highest invoice number of the year sits on an archived bill under a head with a slash in
  // it. The next number is 0058 only if archived bills are searched and the head is ignored.
  insertArchivedBill({.billDateTime = QDateTime(QDate(2025, 6, 1), QTime(10, 0)),
                      .invoiceNo = QStringLiteral("OLD/HEAD/2025-26/0057")});
  insertArchivedBill({.billDateTime = lastYear, .invoiceNo = QStringLiteral("INV/2024-25/0999")});
  for (const char* number : {"CN/2025-26/0007", "CN/2024-25/0030"}) {
    await(db()->insert(db()->salesReturns(),
                       SalesReturnsCompanion::insert(10.0, {.creditNoteNo = QString::fromLatin1(number)})));
  }

  // From here the counts of 57 and 7 can come from stored documents alone. The 0999 and 0030 of
  // the year before must not raise them.
  restartWithoutPreferences();
  EXPECT_EQ(storedInvoice(), QStringLiteral("INV/2025-26/0058"));
  EXPECT_EQ(creditNote(), QStringLiteral("CN/2025-26/0008"));

  // A counter reset below what is stored does not win either.
  writePreferences({{"gst_series_inv_2025-26", 3}});
  EXPECT_EQ(storedInvoice(), QStringLiteral("INV/2025-26/0059"));
}

TEST_F(GstSeriesTest, InvoicesWaitForEachOtherButNotForCreditNotes) {
  // None of these draws is confirmed yet. The first invoice draw holds up the second, while the
  // credit note has a separate queue.
  const auto first = startDraw(series()->nextInvoiceNo(QStringLiteral("INV")));
  const auto second = startDraw(series()->nextInvoiceNo(QStringLiteral("INV")));
  const auto credit = startDraw(series()->nextCreditNoteNo());
  ASSERT_EVENTUALLY(first->draw.has_value() && credit->draw.has_value());
  EXPECT_EQ(credit->draw->text(), QStringLiteral("CN/2025-26/0001"));
  EXPECT_FALSE(second->draw.has_value());

  // Releasing without confirming gives the number back, so the waiting draw gets 0001 and no gap
  // is left in the series.
  first->draw->release();
  ASSERT_EVENTUALLY(second->draw.has_value());
  EXPECT_EQ(second->draw->text(), QStringLiteral("INV/2025-26/0001")) << "the released number again";
}

TEST(GstDocumentNumbers, HeadYearAndFourDigitCount) {
  struct Case {
    GstDocumentKind kind;
    const char* prefix;
    std::int64_t number;
    const char* expected;
  };
  // The longest form that fits 16 characters is used. "INV/2025-26/10000" would have 17, so the
  // year shrinks to "25-26"; "INV/25-26/1000000" would again have 17, so it shrinks to "2526". The
  // length of the head counts too: "CN/2025-26/10000" has exactly 16 and keeps the full year,
  // whereas SHOP1 needs the short year from its first number.
  const Case cases[] = {
      {GstDocumentKind::invoice, "INV", 1, "INV/2025-26/0001"},
      {GstDocumentKind::invoice, "  ", 7, "INV/2025-26/0007"},
      {GstDocumentKind::creditNote, "", 12, "CN/2025-26/0012"},
      {GstDocumentKind::invoice, " A1 ", 9999, "A1/2025-26/9999"},
      {GstDocumentKind::invoice, "INV", 9999, "INV/2025-26/9999"},
      // Past 16 characters the year is named short, as GST allows no more.
      {GstDocumentKind::invoice, "INV", 10000, "INV/25-26/10000"},
      {GstDocumentKind::invoice, "INV", 100000, "INV/25-26/100000"},
      {GstDocumentKind::invoice, "INV", 999999, "INV/25-26/999999"},
      // Past that the year's hyphen goes too, up to the year's last number.
      {GstDocumentKind::invoice, "INV", 1000000, "INV/2526/1000000"},
      {GstDocumentKind::invoice, "INV", 9999999, "INV/2526/9999999"},
      {GstDocumentKind::invoice, "A1", 1000000, "A1/25-26/1000000"},
      {GstDocumentKind::creditNote, "", 10000, "CN/2025-26/10000"},
      {GstDocumentKind::invoice, "SHOP1", 1, "SHOP1/25-26/0001"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gstDocumentNumber(c.kind, QString::fromLatin1(c.prefix), QStringLiteral("2025-26"), c.number),
              QString::fromLatin1(c.expected));
  }
  EXPECT_EQ(gstSeriesKey(GstDocumentKind::invoice, QStringLiteral("2025-26")),
            QStringLiteral("gst_series_inv_2025-26"));
  EXPECT_EQ(gstSeriesKey(GstDocumentKind::creditNote, QStringLiteral("2026-27")),
            QStringLiteral("gst_series_cn_2026-27"));
}

TEST(GstDocumentNumbers, TheCountIsReadBackOnlyFromANumberOfTheYear) {
  struct Case {
    const char* number;
    std::optional<std::int64_t> expected;
  };
  // The count is the last part and must be digits alone, the part before it must name the year in
  // one of its three forms, and a head must stand before that. The head itself may hold slashes,
  // as in "A/B/2025-26/10000".
  const Case cases[] = {
      {"INV/2025-26/0041", 41},          {"A/B/2025-26/10000", 10000},         {"INV/2024-25/0041", std::nullopt},
      {"INV/2025-26/41a", std::nullopt}, {"INV/2025-26/", std::nullopt},       {"2025-26/0041", std::nullopt},
      {"INV/2025-26/-41", std::nullopt}, {"INV/2025-26/0041/2", std::nullopt},
      {"INV/25-26/10000", 10000},        {"INV/24-25/10000", std::nullopt},
      {"INV/2526/1000000", 1000000},     {"INV/2425/1000000", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gstDocumentCount(QString::fromLatin1(c.number), QStringLiteral("2025-26")), c.expected) << c.number;
  }
}

TEST(GstDocumentNumbers, APrefixThatCannotHeadAGstNumberIsRefused) {
  struct Case {
    const char* prefix;
    std::optional<QString> problem;
  };
  // A year reaches invoice 9,999,999 ("INV/2526/9999999"): a longer head would stop the shop's billing before it.
  const QString tooLong =
      QStringLiteral("The invoice prefix can be at most 3 characters: a GST invoice number has at most 16");
  // Length is measured after trimming, so " A-1 " passes with three characters. With four,
  // "SHOP/2526/9999999" would come to 17. An empty prefix is accepted because numbering then uses
  // INV.
  const Case cases[] = {
      {"INV", std::nullopt},
      {" A-1 ", std::nullopt},
      {"", std::nullopt},
      {"SHOP", tooLong},
      {"SHOPA", tooLong},
      {"MORVADO-STORE", tooLong},
      {"IN V", QStringLiteral("The invoice prefix can hold only letters, digits, '-' and '/'")},
      {"INV#", QStringLiteral("The invoice prefix can hold only letters, digits, '-' and '/'")},
  };
  for (const Case& c : cases) EXPECT_EQ(gstPrefixProblem(QString::fromLatin1(c.prefix)), c.problem) << c.prefix;
  // The prefix a shop chose before still heads its numbers as far as they fit, and only its characters are checked.
  EXPECT_EQ(gstPrefixCharacterProblem(QStringLiteral("SHOPA")), std::nullopt);
  EXPECT_EQ(gstPrefixCharacterProblem(QStringLiteral("IN V")),
            QStringLiteral("The invoice prefix can hold only letters, digits, '-' and '/'"));
}

// The count goes on across the two forms: the 10,000th invoice of a year is
// followed by the 10,001st, not by another 10,000th.
TEST_F(GstSeriesTest, TheSeriesGoesOnPastTheTenThousandthInTheShortForm) {
  insertBill({.invoiceNo = QStringLiteral("INV/2025-26/9999")});
  EXPECT_EQ(storedInvoice(), QStringLiteral("INV/25-26/10000"));
  // After the restart the count must come from the bills, which now hold both the long and the
  // short form. Reading the long form alone would find 9999 and give out 10000 a second time.
  restartWithoutPreferences();
  EXPECT_EQ(storedInvoice(), QStringLiteral("INV/25-26/10001"));
}

// The millionth invoice of a year still fits 16 characters and follows the one before it, to the year's last;
// then the year has no number left and none is given, never a seventeen-character one nor one given before.
TEST_F(GstSeriesTest, TheSeriesGoesOnPastTheMillionthToTheYearsLastNumber) {
  insertBill({.invoiceNo = QStringLiteral("INV/25-26/999999")});
  EXPECT_EQ(storedInvoice(), QStringLiteral("INV/2526/1000000"));
  restartWithoutPreferences();
  EXPECT_EQ(storedInvoice(), QStringLiteral("INV/2526/1000001"));
  // Puts the year's last number in the register, so the next count would be 10,000,000 and
  // "INV/2526/10000000" would have 17 characters.
  insertBill({.invoiceNo = QStringLiteral("INV/2526/9999999")});
  try {
    storedInvoice();
    // Reached only if the draw did not throw; without this line the test would pass when no
    // refusal came.
    ADD_FAILURE() << "a number past the year's last was given";
  } catch (const GstNumberRefused& refused) {
    EXPECT_STREQ(refused.what(), "The invoice numbers of 2025-26 are used up: GST numbers have at most 16 characters");
  }
}

}  // namespace
}  // namespace morvado::testing
