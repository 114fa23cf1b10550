/*
 * Checks how stored settings become paper width, cut, feed, print mode and USB choices. Each case
 * writes a JSON file into its own temporary folder, opens the store on it and reads every setting,
 * so nothing carries over between cases. The last test checks the cut bytes and the currency text
 * directly, without a store.
 */
#include "features/hardware/data/esc_pos_commands.h"
#include "features/hardware/data/esc_pos_text.h"
#include "features/hardware/data/print_preferences.h"
#include "settings/stored_preferences.h"

#include <gtest/gtest.h>

namespace morvado::testing {
namespace {

TEST(PrintPreferences, AnEmptyStoreGivesTheDefaults) {
  TempAppFolder folder;
  const auto store = reopenedPreferences(folder);
  EXPECT_EQ(paperWidthMmFromPrefs(*store), 80);
  EXPECT_EQ(paperWidthPxFromPrefs(*store), 576);
  EXPECT_TRUE(autoCutFromPrefs(*store));
  EXPECT_EQ(endFeedLinesFromPrefs(*store), 5);
  EXPECT_TRUE(isStrictPrintMode(*store));
  EXPECT_TRUE(usbAutoConnectFromPrefs(*store));
}

TEST(PrintPreferences, StoredValuesAreReadAsTheyStand) {
  struct Case {
    const char* json;
    int mm, dots;
    bool autoCut;
    int feed;
    bool strict, usb;
  };
  // Only the exact text "raw" turns strict mode off; "RAW", " raw" and an empty text leave it on.
  // A feed of 0 or 40 is passed on unchanged. Dots do not simply grow with the width: 57 mm gives
  // 392 but 58 mm gives 384.
  const Case cases[] = {
      {R"({"paper_width_mm": 58, "receipt_auto_cut": false, "receipt_end_feed_lines": 0, "print_mode": "raw",
           "usb_auto_connect_enabled": false})",
       58, 384, false, 0, false, false},
      {R"({"paper_width_mm": 104, "receipt_end_feed_lines": 40, "print_mode": "RAW"})", 104, 832, true, 40, true, true},
      {R"({"paper_width_mm": 57, "print_mode": " raw"})", 57, 392, true, 5, true, true},
      {R"({"print_mode": ""})", 80, 576, true, 5, true, true},
      // Values of another type are not what the printing code expects: the defaults stand.
      {R"({"paper_width_mm": "58", "receipt_auto_cut": 1, "receipt_end_feed_lines": 3.5, "print_mode": 7})", 80, 576,
       true, 5, true, true},
  };
  for (const Case& test : cases) {
    TempAppFolder folder;
    // Written before the store is opened, which is when the values are read.
    writePreferencesFile(folder, test.json);
    const auto store = reopenedPreferences(folder);
    SCOPED_TRACE(test.json);
    EXPECT_EQ(paperWidthMmFromPrefs(*store), test.mm);
    EXPECT_EQ(paperWidthPxFromPrefs(*store), test.dots);
    EXPECT_EQ(autoCutFromPrefs(*store), test.autoCut);
    EXPECT_EQ(endFeedLinesFromPrefs(*store), test.feed);
    EXPECT_EQ(isStrictPrintMode(*store), test.strict);
    EXPECT_EQ(usbAutoConnectFromPrefs(*store), test.usb);
  }
}

TEST(PrintPreferences, TheCutFeedsItsLinesAndTheRupeeBecomesRs) {
  // The lines are fed with ESC d n; GS V 66 then feeds to the cutter and cuts (its count is dots, so 0).
  EXPECT_EQ(buildReceiptCutSequence(5).toHex(), QByteArray("1b64051d564200"));
  EXPECT_EQ(buildReceiptCutSequence(0).toHex(), QByteArray("1b64001d564200"));
  EXPECT_EQ(buildReceiptCutSequence(15, true).toHex(), QByteArray("1b640f1d564200"));
  // The count is a single byte, so 300 is held at 255 (ff); cutting off the high bits would have
  // given 44.
  EXPECT_EQ(buildReceiptCutSequence(300).toHex(), QByteArray("1b64ff1d564200"));
  // Without a cut there is no feed either: the sequence is empty.
  EXPECT_TRUE(buildReceiptCutSequence(5, false).isEmpty());
  EXPECT_EQ(currencySymbolForRawPrint(QStringLiteral("\u20B9")), QStringLiteral("Rs"));
  for (const char* symbol : {"$", "Rp", "RM", "Rs"}) {
    EXPECT_EQ(currencySymbolForRawPrint(QString::fromLatin1(symbol)), QString::fromLatin1(symbol));
  }
}

}  // namespace
}  // namespace morvado::testing
