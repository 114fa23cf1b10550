#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace morvado {
namespace {

struct ToolRun {
  int exitCode = -1;
  QString out;
  QString err;
};

ToolRun posctl(const QStringList& arguments) {
  QProcess process;
  process.start(QStringLiteral(POSCTL_TOOL), arguments);
  if (!process.waitForFinished(60000)) return {};
  return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
          QString::fromUtf8(process.readAllStandardError())};
}

TEST(PosctlCheckout, WritesOneBillPerRunIntoANewFileNumberedAfterTheStoredOnes) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString database = folder.filePath(QStringLiteral("register.sqlite"));
  const QString cart = QStringLiteral(CART_FIXTURES "/cart_worked_example.json");

  const ToolRun first = posctl({QStringLiteral("checkout"), database, cart});
  EXPECT_EQ(first.exitCode, 0) << first.err.toStdString();
  EXPECT_EQ(first.out, QStringLiteral("bill 1\nbillNumber 1\nlines 2\ntotal 221.4\ntaxAmount 33.77\n"
                                      "discountAmount 62.37\n"));
  const ToolRun second = posctl({QStringLiteral("checkout"), database, cart});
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

  const ToolRun refused = posctl({QStringLiteral("checkout"), database, cart});
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_EQ(refused.err, QStringLiteral("posctl checkout: Ghost is no longer in the catalogue\n"));
  EXPECT_TRUE(refused.out.isEmpty());

  const ToolRun next = posctl({QStringLiteral("checkout"), database, QStringLiteral(CART_FIXTURES "/cart_worked_example.json")});
  EXPECT_TRUE(next.out.startsWith(QStringLiteral("bill 1\nbillNumber 1\n"))) << next.err.toStdString();
}

}  // namespace
}  // namespace morvado
