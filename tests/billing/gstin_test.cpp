/*
 * Covers the check of a GSTIN and the state code taken from it. A number is judged by its form,
 * then its state code, then its check character, and the first fault met is the one reported. The
 * shop's state comes from a valid GSTIN or else from a saved code, and the table of state names
 * decides which codes count as known.
 */
#include "domain/gst_identification_number.h"
#include "domain/gst_state_codes.h"

#include <gtest/gtest.h>

#include <optional>

namespace morvado {
namespace {

// Keeps a missing value apart from an empty one: nullptr becomes nullopt, "" stays a string. UTF-8
// is needed for the case with an accented letter.
std::optional<QString> optionalText(const char* value) {
  return value ? std::optional<QString>(QString::fromUtf8(value)) : std::nullopt;
}

TEST(Gstin, EachKindOfFaultIsFoundInItsOrder) {
  struct Case {
    const char* gstin;
    GstinFault expected;
  };
  // Cases for a later fault are sound in everything checked before it. The retired state codes
  // carry correct check characters, so nothing but the state code can refuse them.
  const Case cases[] = {
      {"27AAPFU0939F1ZV", GstinFault::none},
      {"33ABCDE1234F1Z7", GstinFault::none},
      {"29AAGCB7383J1Z4", GstinFault::none},
      {"97AAACB1234Z1ZX", GstinFault::none},
      {"38AAAAA0000A1ZZ", GstinFault::none},
      {"33abcde1234f1z7", GstinFault::none},  // upper-cased first
      {" \t33ABCDE1234F1Z7 \n", GstinFault::none},
      {"33ABCDE1234F1Z8", GstinFault::checkCharacter},
      {"07AAACI1681G1ZM", GstinFault::checkCharacter},
      {"25ABCDE1234F1Z4", GstinFault::stateCode},  // retired codes, correct check characters
      {"28ABCDE1234F1ZY", GstinFault::stateCode},
      {"99ABCDE1234F1ZP", GstinFault::stateCode},
      {"00AAAAA0000A1Z0", GstinFault::stateCode},
      {"33ABCDE1234F1Y7", GstinFault::form},  // 14th character not Z
      {"33ABCDE1234F1Z", GstinFault::form},
      {"33ABCDE1234F1Z77", GstinFault::form},
      {"3AABCDE1234F1Z7", GstinFault::form},  // a letter in the state code
      {"33ABCDE 234F1Z7", GstinFault::form},
      {"33ABCDE1234F1Z7\n9", GstinFault::form},
      {"33ABCDÉ1234F1Z7", GstinFault::form},
      {"33ABCDE1234F-Z7", GstinFault::form},
      {"", GstinFault::form},
      {nullptr, GstinFault::form},
  };
  for (const Case& c : cases) {
    const std::optional<QString> gstin = optionalText(c.gstin);
    EXPECT_EQ(gstinFault(gstin), c.expected) << (c.gstin ? c.gstin : "(none)");
    EXPECT_EQ(isValidGstin(gstin), c.expected == GstinFault::none) << (c.gstin ? c.gstin : "(none)");
  }
}

TEST(Gstin, AnyOneChangedCharacterBreaksTheCheck) {
  const QString valid = QStringLiteral("27AAPFU0939F1ZV");
  const QString alphabet = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  // Positions 0 and 1 hold the state code and position 13 the fixed Z, where a change would be
  // reported as another fault. In between, any letter or digit passes the form check, so the check
  // character alone has to catch the change.
  for (int position = 2; position < 13; ++position) {
    for (const QChar replacement : alphabet) {
      if (replacement == valid[position]) continue;
      QString changed = valid;
      changed[position] = replacement;
      EXPECT_EQ(gstinFault(changed), GstinFault::checkCharacter) << changed.toStdString();
      // The check character is computed from the first 14 characters. Putting the right one in
      // makes the changed number valid, which shows that nothing else was wrong with it.
      changed[14] = gstinCheckCharacter(QStringView(changed).left(14));
      EXPECT_TRUE(isValidGstin(changed)) << changed.toStdString();
    }
  }
}

TEST(Gstin, TheStateComesFromAValidGstinElseFromTheSavedCode) {
  EXPECT_EQ(stateCodeFromGstin(optionalText(" 33abcde1234f1z7 ")), QStringLiteral("33"));
  EXPECT_EQ(stateCodeFromGstin(optionalText("33ABCDE1234F1Z8")), std::nullopt);
  EXPECT_EQ(stateCodeFromGstin(std::nullopt), std::nullopt);

  struct Case {
    const char* shopGstin;
    const char* saved;
    std::optional<QString> expected;
  };
  // A valid GSTIN wins over the saved code, 27 over 33. Otherwise the saved code must match a
  // known one exactly: it is not trimmed, and the retired 25 is refused.
  const Case cases[] = {
      {"27AAPFU0939F1ZV", "33", QStringLiteral("27")}, {"33ABCDE1234F1Z8", "33", QStringLiteral("33")},
      {"33ABCDE1234F1Z8", "33 ", std::nullopt},        {"33ABCDE1234F1Z8", " 33", std::nullopt},
      {"33ABCDE1234F1Z8", "", std::nullopt},           {"33ABCDE1234F1Z8", "25", std::nullopt},
      {nullptr, "97", QStringLiteral("97")},           {nullptr, nullptr, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shopStateCode(optionalText(c.shopGstin), optionalText(c.saved)), c.expected)
        << (c.shopGstin ? c.shopGstin : "(none)") << " / " << (c.saved ? c.saved : "(none)");
  }
}

TEST(GstStateCodes, ThirtySevenCodesInOrderWithoutTheRetiredOnes) {
  // Codes 01 to 38 without 25 and 28 make 36, and 97 is the 37th. With 25 left out, 26 stands at
  // index 24.
  ASSERT_EQ(kGstStateNames.size(), 37u);
  EXPECT_STREQ(kGstStateNames.front().code, "01");
  EXPECT_STREQ(kGstStateNames.front().name, "Jammu and Kashmir");
  EXPECT_STREQ(kGstStateNames[24].code, "26");
  EXPECT_STREQ(kGstStateNames[24].name, "Dadra and Nagar Haveli and Daman and Diu");
  EXPECT_STREQ(kGstStateNames.back().code, "97");
  for (std::size_t i = 1; i < kGstStateNames.size(); ++i) {
    // Strictly rising codes also rule out duplicates. QByteArray compares the text, where bare
    // char pointers would compare addresses.
    EXPECT_LT(QByteArray(kGstStateNames[i - 1].code), QByteArray(kGstStateNames[i].code)) << kGstStateNames[i].code;
  }
  EXPECT_EQ(gstStateName(QStringLiteral("25")), std::nullopt);
  EXPECT_EQ(gstStateName(QStringLiteral("28")), std::nullopt);
  EXPECT_EQ(gstStateName(QStringLiteral("38")), QStringLiteral("Ladakh"));
  EXPECT_EQ(gstStateName(QStringLiteral("7")), std::nullopt);
}

TEST(GstStateCodes, PlaceOfSupplyNamesAKnownCodeOnly) {
  EXPECT_EQ(placeOfSupplyLabel(QStringLiteral("33")), QStringLiteral("33-Tamil Nadu"));
  EXPECT_EQ(placeOfSupplyLabel(QStringLiteral("97")), QStringLiteral("97-Other Territory"));
  // The code is matched as it stands, so a trailing space gives an empty label, as a retired or
  // missing code does.
  EXPECT_EQ(placeOfSupplyLabel(QStringLiteral("33 ")), QString());
  EXPECT_EQ(placeOfSupplyLabel(QStringLiteral("28")), QString());
  EXPECT_EQ(placeOfSupplyLabel(std::nullopt), QString());
}

}  // namespace
}  // namespace morvado
