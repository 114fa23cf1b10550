/*
 * Runs the posctl tool's cart command on JSON files and checks its exit code, output and error
 * text. A good cart prints its amounts and exits with 0. Bad input exits with 2, prints nothing to
 * the output and explains itself on the error stream.
 */
#include "support/posctl_run.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace morvado {
namespace {

using testing::PosctlRun;
using testing::runPosctl;

TEST(PosctlCart, PricesTheWorkedExample) {
  const PosctlRun run = runPosctl({QStringLiteral("cart"), QStringLiteral(CART_FIXTURES "/cart_worked_example.json")});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  // The amounts tie together: 212.4 + 59.0 = 271.4, less the discount of 50.0 gives 221.4. Seen
  // from the subtotal, 250.0 - 62.37 + 33.77 is 221.4 again. The tax falls from 32.4 + 9.0 = 41.4
  // to 33.77 because the bill discount lowers it in proportion: 41.4 × 221.4 / 271.4.
  EXPECT_EQ(run.out, QStringLiteral("line 1 A: itemDiscount 20.0, total 212.4, itemTax 32.4\n"
                                    "line 2 B: itemDiscount 0.0, total 59.0, itemTax 9.0\n"
                                    "itemsTotal 271.4\n"
                                    "appliedDiscount 50.0\n"
                                    "taxAmount 33.77\n"
                                    "totalDiscount 62.37\n"
                                    "subtotal 250.0\n"
                                    "total 221.4\n"));
  EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
}

TEST(PosctlCart, MalformedFixturesExitWithTwoAndSayWhy) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  struct Case {
    const char* fixture;
    const char* message;
  };
  const Case cases[] = {
      {"{\"lines\": [", "not JSON text"},
      {"[]", "the cart is not an object"},
      {"{\"discount\": 5}", "\"lines\" is not a list"},
      {"{\"lines\": [{\"price\": 10}]}", "line 1: \"name\" is missing"},
      {"{\"lines\": [{\"name\": \"A\", \"price\": 1}, {\"name\": \"B\", \"price\": \"10\"}]}",
       "line 2: \"price\" is not a number"},
      {"{\"lines\": [{\"name\": \"A\", \"price\": 1, \"taxpercent\": 18}]}", "line 1: unknown key \"taxpercent\""},
      {"{\"discount\": 5, \"dicsount\": 5, \"lines\": []}", "unknown key \"dicsount\""},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const QString path = QDir(folder.path()).filePath(QStringLiteral("cart%1.json").arg(i));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(cases[i].fixture);
    // Closing flushes QFile's buffer, so the tool reads the whole cart.
    file.close();
    const PosctlRun run = runPosctl({QStringLiteral("cart"), path});
    EXPECT_EQ(run.exitCode, 2) << cases[i].fixture;
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    // The two-argument arg() fills both places in one pass, so a percent sign in the path is not
    // taken for a placeholder.
    EXPECT_EQ(run.err, QStringLiteral("posctl cart: %1: %2\n").arg(path, QString::fromUtf8(cases[i].message)));
  }

  const PosctlRun missing = runPosctl({QStringLiteral("cart"), QDir(folder.path()).filePath(QStringLiteral("none.json"))});
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_TRUE(missing.err.contains(QStringLiteral("none.json: cannot be read"))) << missing.err.toStdString();
}

TEST(PosctlCart, WrongArgumentsShowTheCommands) {
  // No command, an unknown command, and a known one without its file.
  for (const QStringList& arguments :
       {QStringList{}, QStringList{QStringLiteral("carts")}, QStringList{QStringLiteral("cart")}}) {
    const PosctlRun run = runPosctl(arguments);
    EXPECT_EQ(run.exitCode, 2) << arguments.join(' ').toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_FALSE(run.err.isEmpty());
  }
  EXPECT_TRUE(runPosctl({}).err.contains(QStringLiteral("cart <fixture.json>")));
}

}  // namespace
}  // namespace morvado
