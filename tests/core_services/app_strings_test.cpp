/*
 * Checks the translation tables, the lookup with its fallbacks, and the list of languages with
 * their codes, labels and locales. English is the yardstick: the other tables must have its keys
 * in its order, and their texts are compared with its texts. Most tests read the tables built into
 * the app, while the fallback test makes a small instance with gaps in known places, because the
 * built-in tables are required to have none. Adding a text therefore means adding a row at the
 * same position in every language.
 */
#include "core/l10n/app_language.h"
#include "core/l10n/app_strings.h"

#include <gtest/gtest.h>

namespace morvado {
namespace {

// Walks the table in row order and keeps duplicates, so comparing two of these lists finds a
// missing, an extra and a misplaced key alike.
QStringList keysOf(const AppStrings::Table& table) {
  QStringList keys;
  for (const auto& [key, text] : table) keys << key;
  return keys;
}

TEST(AppStrings, EveryLanguageHasEveryKeyInTableOrder) {
  const AppStrings& strings = AppStrings::builtIn();
  const AppStrings::Table* english = strings.table(AppLanguage::en);
  ASSERT_NE(english, nullptr);
  // The row count and the first and last keys are pinned: adding a row means changing 103, and a
  // row put at either end means changing one of the two lines below.
  EXPECT_EQ(english->size(), 103u);
  EXPECT_EQ(english->front().first, "settings");
  EXPECT_EQ(english->back().first, "sec_owner_dash_sub");
  // removeDuplicates() works on the temporary list and returns how many it took out, so 0 means
  // that each key occurs once.
  EXPECT_EQ(keysOf(*english).removeDuplicates(), 0);
  for (AppLanguage language : AppLanguage::values()) {
    const AppStrings::Table* table = strings.table(language);
    ASSERT_NE(table, nullptr) << language.code().toStdString();
    EXPECT_EQ(keysOf(*table), keysOf(*english)) << language.code().toStdString();
    // Trimmed first, so a text made of spaces counts as missing too.
    for (const auto& [key, text] : *table) EXPECT_FALSE(text.trimmed().isEmpty()) << key.toStdString();
  }
}

TEST(AppStrings, KeysAreLowerSnakeCaseAndEverySectionHasASubtitle) {
  const AppStrings::Table& english = *AppStrings::builtIn().table(AppLanguage::en);
  const QStringList keys = keysOf(english);
  for (const QString& key : keys) {
    EXPECT_TRUE(QRegularExpression("^[a-z][a-z0-9_]*$").match(key).hasMatch()) << key.toStdString();
    // For example "sec_tour" calls for "sec_tour_sub". Keys that already end in "_sub" are left
    // out, or "sec_tour_sub" would in turn need "sec_tour_sub_sub".
    if (key.startsWith("sec_") && !key.endsWith("_sub")) {
      EXPECT_TRUE(keys.contains(key + "_sub")) << key.toStdString();
    }
  }
}

TEST(AppStrings, HindiAndTamilDifferFromEnglishEverywhereIndonesianOnlyForPrinter) {
  const AppStrings& strings = AppStrings::builtIn();
  for (const auto& [key, english] : *strings.table(AppLanguage::en)) {
    // text() falls back to English when a row is missing, so a forgotten translation fails here
    // just like one that was copied from English.
    EXPECT_NE(strings.text(AppLanguage::hi, key), english) << key.toStdString();
    EXPECT_NE(strings.text(AppLanguage::ta, key), english) << key.toStdString();
    // The single row let off the comparison for Indonesian; it is pinned to its literal text
    // instead, so a change to it still shows.
    if (key == "printer") {
      EXPECT_EQ(strings.text(AppLanguage::id, key), "Printer");
    } else {
      EXPECT_NE(strings.text(AppLanguage::id, key), english) << key.toStdString();
    }
  }
}

TEST(AppStrings, StandardTermsStayUntranslated) {
  for (AppLanguage language : AppLanguage::values()) {
    // contains() minds the case, so "kot" would not pass for "KOT". English runs through the same
    // checks as the translations.
    EXPECT_TRUE(AppStrings::t(language, "send_kot").contains("KOT"));
    EXPECT_TRUE(AppStrings::t(language, "upi_payment").contains("UPI"));
    EXPECT_TRUE(AppStrings::t(language, "sec_operations_sub").contains("PIN"));
    EXPECT_TRUE(AppStrings::t(language, "sec_operations_sub").contains("GST"));
    EXPECT_TRUE(AppStrings::t(language, "sec_backup_sub").contains("Google Drive"));
    EXPECT_TRUE(AppStrings::t(language, "sec_backup_sub").contains("Morvado"));
    EXPECT_TRUE(AppStrings::t(language, "sec_printer_sub").contains("Bluetooth"));
    EXPECT_TRUE(AppStrings::t(language, "sec_printer_sub").contains("USB"));
    EXPECT_TRUE(AppStrings::t(language, "sec_receipt_output_sub").contains("PDF"));
  }
}

TEST(AppStrings, TheGivenRowsReadAsWritten) {
  struct Row {
    const char* key;
    const char* hi;
    const char* ta;
    const char* id;
  };
  // "settings" and "settings_suffix" read alike in Hindi and Tamil, but Indonesian has
  // "Pengaturan" for the one and "pengaturan" for the other, so the two keys cannot be merged.
  const Row rows[] = {
      {"settings", "सेटिंग्स", "அமைப்புகள்", "Pengaturan"},
      {"dashboard", "डैशबोर्ड", "டாஷ்போர்டு", "Dasbor"},
      {"new_bill", "नया बिल", "புதிய பில்", "Tagihan baru"},
      {"todays_sales", "आज की बिक्री", "இன்றைய விற்பனை", "Penjualan hari ini"},
      {"dark_mode", "डार्क मोड", "டார்க் பயன்முறை", "Mode gelap"},
      {"send_kot", "KOT भेजें", "KOT அனுப்பு", "Kirim KOT"},
      {"upi_payment", "UPI भुगतान", "UPI கட்டணம்", "Pembayaran UPI"},
      {"loading_dashboard", "डैशबोर्ड लोड हो रहा है...", "டாஷ்போர்டு ஏற்றப்படுகிறது...", "Memuat dasbor..."},
      {"settings_suffix", "सेटिंग्स", "அமைப்புகள்", "pengaturan"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(AppStrings::t(AppLanguage::hi, row.key), QString::fromUtf8(row.hi)) << row.key;
    EXPECT_EQ(AppStrings::t(AppLanguage::ta, row.key), QString::fromUtf8(row.ta)) << row.key;
    EXPECT_EQ(AppStrings::t(AppLanguage::id, row.key), QString::fromUtf8(row.id)) << row.key;
  }
  EXPECT_EQ(AppStrings::t(AppLanguage::en, "currency_manual"), "Manual selection — applies to amounts across the app");
  EXPECT_EQ(AppStrings::t(AppLanguage::hi, "sec_tour"), "ऐप टूर");
}

TEST(AppStrings, LookUpFallsBackToEnglishThenToTheKey) {
  // Three kinds of gap are covered: Hindi has a table without "more", Tamil has no table at all,
  // and "no_such_key" is in no table. The first two end at the English text, the third at the key
  // itself.
  const AppStrings strings({
      {AppLanguage::en, {{"settings", "Settings"}, {"more", "More"}}},
      {AppLanguage::hi, {{"settings", "सेटिंग्स"}}},
  });
  EXPECT_EQ(strings.text(AppLanguage::hi, "settings"), "सेटिंग्स");
  EXPECT_EQ(strings.text(AppLanguage::hi, "more"), "More");        // the language lacks the key
  EXPECT_EQ(strings.text(AppLanguage::ta, "settings"), "Settings");  // the language has no table
  EXPECT_EQ(strings.text(AppLanguage::hi, "no_such_key"), "no_such_key");
  // The static t() reads the built-in tables, so this shows the same last fallback there, where a
  // screen would display the bare key.
  EXPECT_EQ(AppStrings::t(AppLanguage::ta, "no_such_key"), "no_such_key");
  EXPECT_EQ(AppStrings::t(AppLanguage::id, ""), "");
}

TEST(AppLanguage, FromCodeIsExactAndFallsBackToEnglish) {
  // Neither case nor spaces are forgiven: "TA" and " ta" both give English although "ta" gives
  // Tamil. The optional lets the table hold a code that is absent altogether.
  const std::pair<std::optional<QString>, AppLanguage> cases[] = {
      {"en", AppLanguage::en}, {"hi", AppLanguage::hi}, {"ta", AppLanguage::ta}, {"id", AppLanguage::id},
      {"TA", AppLanguage::en}, {"fr", AppLanguage::en}, {"", AppLanguage::en}, {" ta", AppLanguage::en},
      {std::nullopt, AppLanguage::en},
  };
  // "null" stands for the absent code in the failure message and takes no part in the lookup.
  for (const auto& [code, language] : cases) EXPECT_EQ(AppLanguage::fromCode(code), language) << code.value_or("null").toStdString();
}

TEST(AppLanguage, CodesLabelsAndLocalesInOrder) {
  QStringList codes;
  QStringList labels;
  QStringList locales;
  for (AppLanguage language : AppLanguage::values()) {
    codes << language.code();
    labels << language.label();
  }
  // supportedLocales() has to keep the order of values(), because the resulting names are compared
  // with the codes as an ordered list.
  for (const QLocale& locale : AppLanguage::supportedLocales()) locales << locale.bcp47Name();
  EXPECT_EQ(codes, QStringList({"en", "hi", "ta", "id"}));
  EXPECT_EQ(labels, QStringList({"English", "हिन्दी", "தமிழ்", "Bahasa Indonesia"}));
  // The language alone: no country, no script.
  EXPECT_EQ(locales, codes);
}

}  // namespace
}  // namespace morvado
