#include "support/posctl_run.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace morvado {
namespace {

using testing::PosctlRun;
using testing::runPosctl;

TEST(PosctlCheckout, WritesOneBillPerRunIntoANewFileNumberedAfterTheStoredOnes) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString database = folder.filePath(QStringLiteral("register.sqlite"));
  const QString cart = QStringLiteral(CART_FIXTURES "/cart_worked_example.json");

  const PosctlRun first = runPosctl({QStringLiteral("checkout"), database, cart});
  EXPECT_EQ(first.exitCode, 0) << first.err.toStdString();
  EXPECT_EQ(first.out, QStringLiteral("bill 1\nbillNumber 1\nlines 2\ntotal 221.4\ntaxAmount 33.77\n"
                                      "discountAmount 62.37\n"));
  const PosctlRun second = runPosctl({QStringLiteral("checkout"), database, cart});
  EXPECT_EQ(second.exitCode, 0) << second.err.toStdString();
  EXPECT_TRUE(second.out.startsWith(QStringLiteral("bill 2\nbillNumber 2\n"))) << second.out.toStdString();
}

TEST(PosctlCheckout, ACartTheWriterRefusesExitsWithTwoAndWritesNothing) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString database = folder.filePath(QStringLiteral("register.sqlite"));
  const QString cart = folder.filePath(QStringLiteral("ghost.json"));
  QFile file(cart);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(R"({"lines": [{"id": 7, "name": "Ghost", "price": 10}]})");
  file.close();

  const PosctlRun refused = runPosctl({QStringLiteral("checkout"), database, cart});
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_EQ(refused.err, QStringLiteral("posctl checkout: Ghost is no longer in the catalogue\n"));
  EXPECT_TRUE(refused.out.isEmpty());

  const PosctlRun next = runPosctl({QStringLiteral("checkout"), database, QStringLiteral(CART_FIXTURES "/cart_worked_example.json")});
  EXPECT_TRUE(next.out.startsWith(QStringLiteral("bill 1\nbillNumber 1\n"))) << next.err.toStdString();
}

}  // namespace
}  // namespace morvado
