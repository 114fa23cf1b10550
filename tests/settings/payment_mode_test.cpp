/*
 * Checks the plain functions that treat payment mode text: one normalises it for storage, one
 * picks an entry from the configured methods, and three tell cash, UPI and the icon. Each test
 * runs a table of cases and adds the case's mode or name to a failure.
 */
#include "domain/payment_mode.h"

#include <gtest/gtest.h>

#include <string>

namespace morvado {
namespace {

// Known modes take their fixed spelling, so "  cash " gives Cash and " Upi" gives UPI; others are
// only trimmed, and a blank one becomes Cash.
struct NormalizeCase {
  QString mode;
  QString stored;
};

TEST(PaymentModes, NormalizeForTheDatabase) {
  const std::vector<NormalizeCase> cases = {
      {"Cash", "Cash"},
      {"  cash ", "Cash"},
      {"CASH", "Cash"},
      {"card", "Card"},
      {"upi", "UPI"},
      {" Upi", "UPI"},
      {"", "Cash"},
      {"   ", "Cash"},
      {" GPay ", "GPay"},
      {"gpay", "gpay"},
      {"Cash on delivery", "Cash on delivery"},
  };
  for (const NormalizeCase& c : cases) {
    EXPECT_EQ(normalizePaymentModeForDatabase(c.mode), c.stored) << '"' << c.mode.toStdString() << '"';
  }
}

// The result is the configured entry, untouched: " gpay " answers a wanted GPay. Without a match
// the Cash entry is taken, then the first entry, and with no entries the word Cash.
struct MatchCase {
  const char* name;
  QStringList methods;
  std::optional<QString> wanted;
  QString expected;
};

TEST(PaymentModes, MatchAWantedModeToTheConfiguredMethods) {
  const QStringList builtIn{"Cash", "Card", "UPI"};
  const std::vector<MatchCase> cases = {
      {"wantedWithSpace", builtIn, " upi", "UPI"},
      {"unknownFallsBackToCash", builtIn, "Paytm", "Cash"},
      {"noCashFallsBackToTheFirst", {"Card", "GPay"}, "Paytm", "Card"},
      {"noneWantedMeansCash", {"Card", "Cash"}, std::nullopt, "Cash"},
      {"configuredSpacesAreKept", {"Card", " Cash "}, std::nullopt, " Cash "},
      {"configuredCaseIsKept", {"Card", " gpay "}, "GPay", " gpay "},
      {"firstEqualWins", {"upi", "UPI"}, "UPI", "upi"},
      {"nothingConfigured", {}, "UPI", "Cash"},
  };
  for (const MatchCase& c : cases) {
    EXPECT_EQ(matchPaymentMethodToList(c.methods, c.wanted), c.expected) << c.name;
  }
}

// The whole trimmed text has to match: UPI Lite is neither cash nor UPI. An empty mode is not cash
// here, though normalising turns it into Cash.
struct KindCase {
  QString mode;
  bool cash;
  bool upi;
  QString icon;
};

TEST(PaymentModes, CashUpiAndTheirIcons) {
  const std::vector<KindCase> cases = {
      {"Cash", true, false, "payments"},
      {" CASH ", true, false, "payments"},
      {"Cash on delivery", false, false, "payment"},
      {"upi", false, true, "qr_code"},
      {" UPI", false, true, "qr_code"},
      {"UPI Lite", false, false, "payment"},
      {"Card", false, false, "credit_card"},
      {"GPay", false, false, "payment"},
      {"", false, false, "payment"},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE('"' + c.mode.toStdString() + '"');
    EXPECT_EQ(isCashPaymentMode(c.mode), c.cash);
    EXPECT_EQ(isUpiPaymentMode(c.mode), c.upi);
    EXPECT_EQ(paymentMethodIcon(c.mode), c.icon);
  }
}

}  // namespace
}  // namespace morvado
