// posctl search runs the register's own search on a database file: the last
// of 50,000 items is found as the grid would find it.
#include "core/database/app_database.h"
#include "core/database/batch.h"
#include "core/database/generated/categories_table.h"
#include "core/database/generated/items_table.h"
#include "core/utils/run_task.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace morvado::testing {
namespace {

// Items are numbered from 0, so the last one is Product 49999.
constexpr int kItems = 50000;

// The exit code stays at -1 when the tool does not finish in time, so it matches none of the codes
// expected below.
struct SearchRun {
  int exitCode = -1;
  QStringList lines;
  QString err;
};

// Runs the tool as a separate process and waits up to two minutes. Empty lines are dropped, so the
// final line break does not count as a result.
SearchRun search(const QStringList& arguments) {
  QProcess process;
  process.start(QStringLiteral(POSCTL_TOOL), QStringList{QStringLiteral("search")} + arguments);
  if (!process.waitForFinished(120000)) return {};
  return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts),
          QString::fromUtf8(process.readAllStandardError())};
}

// The database is built once for the whole suite, as filling it is the slow part. The tests share
// it and must only read it.
class PosctlSearchTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The folder has to exist before file() is called, which builds its path from it.
    folder_ = new QTemporaryDir;
    auto db = std::make_shared<AppDatabase>(LazyConnection::forFile(file()));
    runTaskToCompletion(db->batch([](Batch& batch) {
      static const CategoriesTable categories;
      static const ItemsTable items;
      batch.insert(categories, CategoriesCompanion::insert(QStringLiteral("General")));
      for (int i = 0; i < kItems; ++i) {
        // The code is padded to six digits and the price runs from 10 to 16: item 49999 gets
        // C049999 and, as 49999 % 7 is 5, a price of 15.
        batch.insert(items, ItemsCompanion::insert(QStringLiteral("Product %1").arg(i), 1, 10 + i % 7,
                                                   {.code = QStringLiteral("C%1").arg(i, 6, 10, QChar(u'0')),
                                                    .sortOrder = i}));
      }
    }));
    // Closed before the tests start, so the tool opens a finished file that no one else holds.
    runTaskToCompletion(db->close());
  }
  static void TearDownTestSuite() { delete folder_; }
  static QString file() { return folder_->filePath(QStringLiteral("shop.sqlite")); }

  static inline QTemporaryDir* folder_ = nullptr;
};

TEST_F(PosctlSearchTest, FindsTheLastOfFiftyThousandItemsAndShowsTheFirstMatchesOfACommonText) {
  // The lower-case text has to find "Product 49999", so case is ignored.
  const SearchRun last = search({file(), QStringLiteral("product 49999")});
  EXPECT_EQ(last.exitCode, 0) << last.err.toStdString();
  EXPECT_EQ(last.lines, QStringList{"C049999\tProduct 49999\t15.00"});

  const SearchRun byCode = search({file(), QStringLiteral("c04999")});
  ASSERT_EQ(byCode.lines.size(), 10);  // C049990 to C049999, in the register's order
  EXPECT_TRUE(byCode.lines.front().startsWith(QStringLiteral("C049990\t")));

  const SearchRun common = search({file(), QStringLiteral("PRODUCT")});
  ASSERT_EQ(common.lines.size(), 201);
  EXPECT_TRUE(common.lines.front().startsWith(QStringLiteral("C000000\tProduct 0\t")));
  EXPECT_EQ(common.lines.back(), QStringLiteral("(more items match; the register shows the first 200)"));

  EXPECT_TRUE(search({file(), QStringLiteral("product_1")}).lines.isEmpty()) << "\"_\" is a letter, not a wildcard";
}

TEST_F(PosctlSearchTest, AMissingFileOrTextIsAnErrorOfTheCommandLine) {
  // A database that does not exist is refused with exit code 2 rather than searched as an empty
  // one.
  EXPECT_EQ(search({folder_->filePath(QStringLiteral("none.sqlite")), QStringLiteral("tea")}).exitCode, 2);
  EXPECT_EQ(search({file()}).exitCode, 2);
}

}  // namespace
}  // namespace morvado::testing
