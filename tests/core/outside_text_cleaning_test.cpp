// What a text from outside keeps once made fit to store and show: no control
// characters, no marks that turn or hide what a person reads, its lines joined
// or kept, cut to its length; the joiners Indian scripts shape their letters
// with stay.
#include "core/utils/outside_text.h"

#include <gtest/gtest.h>

namespace morvado::testing {
namespace {

TEST(OutsideTextCleaning, ControlsAndMarksThatTurnOrHideTextGoAndTheJoinersOfIndianScriptsStay) {
  const struct {
    const char* what;
    QString given;
    QString kept;
  } cases[] = {
      {"NUL, ESC and a bell", QStringLiteral("Tea\u0000 \u001b[31mmasala\u0007"), QStringLiteral("Tea [31mmasala")},
      {"a right-to-left override and an isolate", QStringLiteral("abc\u202Eexe.txt\u2067x\u2069"),
       QStringLiteral("abcexe.txtx")},
      {"left-to-right, right-to-left and Arabic letter marks", QStringLiteral("\u200EPaid\u200F \u061C0.00"),
       QStringLiteral("Paid 0.00")},
      {"zero-width space, word joiner and byte-order mark", QStringLiteral("\uFEFFCo\u200Bla\u2060 500 ml"),
       QStringLiteral("Cola 500 ml")},
      {"Devanagari with its joiners", QStringLiteral("क्\u200Dष क्\u200Cष"), QStringLiteral("क्\u200Dष क्\u200Cष")},
      {"Tamil with a non-joiner", QStringLiteral("ஸ்\u200Cரீ"), QStringLiteral("ஸ்\u200Cரீ")},
      {"line breaks and tabs", QStringLiteral("  one\r\ntwo\tthree\u2028 "), QStringLiteral("one two three")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(outsideText(c.given, 100), c.kept) << c.what;
  }
  EXPECT_EQ(outsideText(QStringLiteral("one\r\ntwo\n"), 100, OutsideLines::kept), QStringLiteral("one\ntwo"));
}

TEST(OutsideTextCleaning, ACutKeepsItsLengthAndNeverSplitsASurrogatePair) {
  EXPECT_EQ(outsideText(QStringLiteral("\u200B") + QString(300, QLatin1Char('x')), 100), QString(100, QLatin1Char('x')));
  const QString smiles = QString(99, QLatin1Char('a')) + QStringLiteral("\U0001F600");
  EXPECT_EQ(outsideText(smiles, 100), QString(99, QLatin1Char('a')));
  EXPECT_EQ(outsideText(smiles, 101), smiles);
}

}  // namespace
}  // namespace morvado::testing
