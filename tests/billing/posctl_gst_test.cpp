// posctl gstin, fy and upi: what a person checking a GSTIN, a date or a QR link sees.
#include "support/posctl_run.h"

#include <gtest/gtest.h>

namespace morvado {
namespace {

using testing::PosctlRun;
using testing::runPosctl;

// Surrounding spaces and lower case are tolerated, so " 33abcde1234f1z7 " passes as the 33 number.
// Each refusal changes that number in one respect or more: 8 in place of the expected last
// character 7, the prefix 25, or Y where the fourteenth character must be Z. A refused number
// exits with 1 and gives its reason on standard output, leaving the error stream empty.
TEST(PosctlGst, GstinSaysValidWithTheStateOrTheReason) {
  struct Case {
    const char* gstin;
    int exitCode;
    const char* out;
  };
  const Case cases[] = {
      {"27AAPFU0939F1ZV", 0, "valid, state 27 Maharashtra\n"},
      {" 33abcde1234f1z7 ", 0, "valid, state 33 Tamil Nadu\n"},
      {"33ABCDE1234F1Z8", 1, "invalid: the check character is 7, not 8\n"},
      {"25ABCDE1234F1Z4", 1, "invalid: 25 is no state code\n"},
      {"33ABCDE1234F1Y7", 1,
       "invalid: not 2 digits, 10 letters or digits, 1 letter or digit, Z and 1 letter or digit\n"},
  };
  for (const Case& c : cases) {
    const PosctlRun run = runPosctl({QStringLiteral("gstin"), QString::fromLatin1(c.gstin)});
    EXPECT_EQ(run.exitCode, c.exitCode) << c.gstin;
    EXPECT_EQ(run.out, QString::fromLatin1(c.out)) << c.gstin;
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
  }
}

// The two dates are neighbours on either side of the year change: 31 March 2026 still belongs to
// 2025-26, and 1 April 2026 opens 2026-27.
TEST(PosctlGst, FyNamesTheFinancialYearOfADate) {
  EXPECT_EQ(runPosctl({QStringLiteral("fy"), QStringLiteral("2026-03-31")}).out, QStringLiteral("2025-26\n"));
  const PosctlRun april = runPosctl({QStringLiteral("fy"), QStringLiteral("2026-04-01")});
  EXPECT_EQ(april.exitCode, 0);
  EXPECT_EQ(april.out, QStringLiteral("2026-27\n"));
}

// The amount is padded to two decimals (99.5 becomes 99.50) and the texts are percent-encoded, @
// as %40 and a space as %20. Without a note the link ends at cu=INR; with one, tn is appended
// last.
TEST(PosctlGst, UpiPrintsThePaymentLink) {
  const PosctlRun run = runPosctl(
      {QStringLiteral("upi"), QStringLiteral("shop@bank"), QStringLiteral("Corner Shop"), QStringLiteral("99.5")});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_EQ(run.out, QStringLiteral("upi://pay?pa=shop%40bank&pn=Corner%20Shop&am=99.50&cu=INR\n"));
  EXPECT_EQ(runPosctl({QStringLiteral("upi"), QStringLiteral("shop@bank"), QStringLiteral("Corner Shop"),
                    QStringLiteral("99.5"), QStringLiteral("Bill 12")})
                .out,
            QStringLiteral("upi://pay?pa=shop%40bank&pn=Corner%20Shop&am=99.50&cu=INR&tn=Bill%2012\n"));
}

TEST(PosctlGst, WrongArgumentsExitWithTwoAndSayWhy) {
  // 2026-02-30 has the right form but is no day of the calendar, while 31/03/2026 is a real day in
  // the wrong form. "inf" stands for text that a number parser may accept although it is no
  // payable amount.
  const QStringList wrong[] = {
      {QStringLiteral("gstin")},
      {QStringLiteral("gstin"), QStringLiteral("a"), QStringLiteral("b")},
      {QStringLiteral("fy")},
      {QStringLiteral("fy"), QStringLiteral("2026-02-30")},
      {QStringLiteral("fy"), QStringLiteral("31/03/2026")},
      {QStringLiteral("upi"), QStringLiteral("shop@bank"), QStringLiteral("Shop")},
      {QStringLiteral("upi"), QStringLiteral("shop@bank"), QStringLiteral("Shop"), QStringLiteral("ten")},
      {QStringLiteral("upi"), QStringLiteral("shop@bank"), QStringLiteral("Shop"), QStringLiteral("inf")},
  };
  for (const QStringList& arguments : wrong) {
    const PosctlRun run = runPosctl(arguments);
    // Exit code 2 keeps a wrong call apart from the 1 of a GSTIN that was checked and refused.
    EXPECT_EQ(run.exitCode, 2) << arguments.join(' ').toStdString();
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("posctl ") + arguments.front() + QStringLiteral(": ")))
        << run.err.toStdString();
  }
  // The empty call stays outside the loop, whose check needs a first argument to build the
  // expected prefix.
  EXPECT_TRUE(runPosctl({}).err.contains(QStringLiteral("upi <id> <name> <amount> [note]")));
}

}  // namespace
}  // namespace morvado
