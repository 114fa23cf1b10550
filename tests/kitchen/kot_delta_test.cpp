/*
 * Checks what changed between two carts from the kitchen's side, first by calling kotDelta
 * directly and then by running the posctl tool on JSON fixtures. Each table case is compared in
 * both directions, so one pair of carts covers both the lines to add and the lines to take back.
 * Results are turned into short texts before they are compared, which keeps failures readable and
 * leaves ids and prices out of the check.
 */
#include "features/billing/data/cart_lines.h"
#include "features/kitchen/data/kot_delta.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

namespace morvado {
namespace {

// Every line gets id -1 and price 10, so dishes in a case differ by name alone.
CartItem line(const QString& name, double quantity, std::vector<CartModifier> modifiers = {}) {
  return CartItem{.item = customCartItem(-1, name, 10), .quantity = quantity, .modifiers = std::move(modifiers)};
}

// "A 1 +Cheese": each line's name, quantity and add-ons.
QStringList shown(const std::vector<CartItem>& lines) {
  QStringList texts;
  for (const CartItem& item : lines) {
    // QString::number keeps six significant digits, so 2.0002 - 2, slightly off as a double, still
    // reads "0.0002".
    QString text = item.item.name + QStringLiteral(" ") + QString::number(item.quantity);
    for (const CartModifier& modifier : item.modifiers) text += QStringLiteral(" +") + modifier.name;
    texts << text;
  }
  return texts;
}

struct DeltaCase {
  const char* name;
  std::vector<CartItem> sent;
  std::vector<CartItem> current;
  QStringList added;    // kotDelta(sent, current)
  QStringList removed;  // kotDelta(current, sent)
};

class KotDeltaCases : public ::testing::TestWithParam<DeltaCase> {};

TEST_P(KotDeltaCases, GivesWhatTheKitchenWasNotToldEitherWay) {
  const DeltaCase& c = GetParam();
  EXPECT_EQ(shown(kotDelta(c.sent, c.current)), c.added);
  EXPECT_EQ(shown(kotDelta(c.current, c.sent)), c.removed);
}

const CartModifier kCheese{.id = 4, .name = QStringLiteral("Cheese"), .extraPrice = 15};

// In addOnSharesThePool the 2 sent cover the plain line's 1 and then 1 of the 2 with cheese, which
// leaves "A 1 +Cheese". The name field becomes part of the test name, so gtest needs it unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, KotDeltaCases,
    ::testing::Values(
        DeltaCase{"firstKot", {}, {line("A", 2), line("B", 1)}, {"A 2", "B 1"}, {}},
        DeltaCase{"emptied", {line("A", 2)}, {}, {}, {"A 2"}},
        DeltaCase{"more", {line("A", 2)}, {line("A", 3)}, {"A 1"}, {}},
        DeltaCase{"fewer", {line("A", 3)}, {line("A", 1)}, {}, {"A 2"}},
        // Sent quantities pool by name and are used up by the earliest line first, add-ons or not.
        DeltaCase{"addOnSharesThePool", {line("A", 2)}, {line("A", 1), line("A", 2, {kCheese})}, {"A 1 +Cheese"}, {}},
        DeltaCase{"roundingIsNoChange", {line("A", 2)}, {line("A", 2.00005)}, {}, {}},
        DeltaCase{"justAboveRounding", {line("A", 2)}, {line("A", 2.0002)}, {"A 0.0002"}, {}},
        // A cancellation and an add-on in one round: one line reduced, another new.
        DeltaCase{"cancelThenAdd", {line("A", 3), line("B", 1)}, {line("A", 1), line("B", 1), line("C", 2)},
                  {"C 2"}, {"A 2"}}),
    [](const ::testing::TestParamInfo<DeltaCase>& info) { return std::string(info.param.name); });

TEST(PosctlKotDelta, PrintsTheAddedThenTheRemovedLinesOfTwoCartFixtures) {
  QProcess process;
  process.start(QStringLiteral(POSCTL_TOOL), {QStringLiteral("kot-delta"), QStringLiteral(CART_FIXTURES "/kot_sent.json"),
                                              QStringLiteral(CART_FIXTURES "/kot_current.json")});
  // The same QProcess is started again below, which works only once the previous run has ended.
  ASSERT_TRUE(process.waitForFinished(60000));
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()),
            QStringLiteral("added\n  Gulab Jamun 2.5\nremoved\n  Masala Dosa 2\n"));

  // A quantity as the slip prints it, at most three decimals, not a double's every digit.
  process.start(QStringLiteral(POSCTL_TOOL), {QStringLiteral("kot-delta"), QStringLiteral(CART_FIXTURES "/kot_sent_two.json"),
                                              QStringLiteral(CART_FIXTURES "/kot_current_a_little_more.json")});
  ASSERT_TRUE(process.waitForFinished(60000));
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  // The surplus is large enough to be listed yet rounds to 0 at three decimals.
  EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()), QStringLiteral("added\n  Masala Dosa 0\nremoved\n"));

  // One cart file where two are needed ends with exit code 2.
  process.start(QStringLiteral(POSCTL_TOOL), {QStringLiteral("kot-delta"), QStringLiteral(CART_FIXTURES "/kot_sent.json")});
  ASSERT_TRUE(process.waitForFinished(60000));
  EXPECT_EQ(process.exitCode(), 2);
}

}  // namespace
}  // namespace morvado
