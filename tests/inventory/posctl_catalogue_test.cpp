/*
 * Runs posctl's seed, export and import commands on database files in temporary folders and
 * compares exit codes, messages and written files. State passes from one command to the next
 * through those files alone, so the steps of a test depend on their order. An import without
 * --apply only prints its plan; with it, the same plan is followed by the counts of what was
 * written.
 */
#include "support/posctl_run.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace morvado::testing {
namespace {

// A file that cannot be opened reads as empty bytes, so a missing export fails the comparison with
// a filled fixture.
QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(PosctlCatalogueTest, SeedExportAndImportOnADatabaseFile) {
  QTemporaryDir folder;
  const QString db = folder.filePath(QStringLiteral("new/shop.sqlite"));
  // SQLite creates a missing database file but not a missing folder, so the folder is made first.
  ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("new"))));

  EXPECT_EQ(runPosctl({"seed", db, "bakery"}).out, QStringLiteral("seeded 17 items\n"));
  // A second seed must leave the filled database alone, so the count stays 17 instead of doubling.
  EXPECT_EQ(runPosctl({"seed", db, "bakery"}).out, QStringLiteral("not empty, nothing written: 17 items\n"));
  // Shop kinds are matched with their case, and an unknown one ends with exit code 2.
  const PosctlRun unknown = runPosctl({"seed", db, "Bakery"});
  EXPECT_EQ(unknown.exitCode, 2);
  EXPECT_EQ(unknown.err, QStringLiteral("posctl: no shop kind \"Bakery\"\n"));

  const QString csv = folder.filePath(QStringLiteral("items.csv"));
  ASSERT_EQ(runPosctl({"items-export", db, csv}).exitCode, 0);
  EXPECT_EQ(fileBytes(csv), fileBytes(QStringLiteral(INVENTORY_FIXTURES "/bakery_items_export.csv")));
  const QString xlsx = folder.filePath(QStringLiteral("items.xlsx"));
  ASSERT_EQ(runPosctl({"items-export", db, xlsx}).exitCode, 0);
  // Importing the tool's own export has to recognise all 17 items as existing ones and add none.
  EXPECT_EQ(runPosctl({"items-import", db, xlsx}).out,
            QStringLiteral("read as XLSX, headers in row 1\nnew 0, update 17, skipped 0\n"));

  const QString sheet = folder.filePath(QStringLiteral("more.csv"));
  QFile file(sheet);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // A spreadsheet's own CSV: Windows-1252, a title line above the headers.
  file.write("Bakery price list\r\nName,Code,RetailPrice,Stock,HSN\r\nWhite Bread,BKY-BR-01,50,90,\r\n"
             "Rusk,RSK-1,40,10,12\r\n,X,1\r\nCr\xe8me roll,CR-1,Rs. 1e3,,\r\n");
  // Closing flushes the sheet to disk before posctl reads it.
  file.close();
  // Rows are counted as in the sheet, with the title as row 1. White Bread in row 3 is the update
  // and Rusk in row 4 the new item, as a warning does not hold a row back. Rows 5 and 6 have
  // errors and are the two skipped.
  const QString plan = QStringLiteral("read as Windows-1252, headers in row 2\nnew 1, update 1, skipped 2\n"
                                      "error row 5: Name is empty\n"
                                      "error row 6: \"Cr\u00e8me roll\": RetailPrice \"Rs. 1e3\" is not a number\n"
                                      "warning row 4: \"Rusk\": HSN \"12\" is not 4\u20138 digits\n");
  EXPECT_EQ(runPosctl({"items-import", db, sheet}).out, plan);
  // The plan is unchanged because the run before it wrote nothing.
  EXPECT_EQ(runPosctl({"items-import", db, sheet, "--apply", "--no-stock"}).out,
            plan + QStringLiteral("new 1, updated 1, failed 0\n"));
  EXPECT_EQ(runPosctl({"items-import", db, sheet, "--bogus"}).exitCode, 2);
}

// Keeps the first five columns of each matching line, in the file's order. The starts end with a
// comma so that a longer name with the same beginning does not match. Fields are cut at plain
// commas, so these columns must hold no quoted ones.
QStringList linesStartingWith(const QByteArray& csv, const QStringList& starts) {
  QStringList found;
  for (const QString& line : QString::fromUtf8(csv).split(u'\n')) {
    for (const QString& start : starts) {
      if (line.startsWith(start)) found << line.section(u',', 0, 4);
    }
  }
  return found;
}

TEST(PosctlCatalogueTest, TheWholesaleColumnRoundTripsThroughTheRegistersPreferences) {
  QTemporaryDir folder;
  const QString db = folder.filePath(QStringLiteral("shop.sqlite"));
  ASSERT_EQ(runPosctl({"seed", db, "bakery"}).exitCode, 0);
  const QString sheet = folder.filePath(QStringLiteral("wholesale.csv"));
  QFile file(sheet);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("Name,Code,RetailPrice,WholesalePrice\nWhite Bread,BKY-BR-01,50,42.5\nRusk,RSK-1,40,35\n");
  file.close();
  EXPECT_EQ(runPosctl({"items-import", db, sheet, "--apply"}).out,
            QStringLiteral("read as UTF-8, headers in row 1\nnew 1, update 1, skipped 0\nnew 1, updated 1, failed 0\n"));
  // Wholesale prices go into this file beside the database, which is the default when no
  // --preferences is given.
  EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("preferences.json"))));

  const QStringList items{QStringLiteral("White Bread,"), QStringLiteral("Rusk,")};
  const QString csv = folder.filePath(QStringLiteral("items.csv"));
  ASSERT_EQ(runPosctl({"items-export", db, csv}).exitCode, 0);
  // Rusk came without a category and is filed under General. Prices are written with a decimal, so
  // 50 comes back as 50.0.
  EXPECT_EQ(linesStartingWith(fileBytes(csv), items),
            (QStringList{QStringLiteral("White Bread,BKY-BR-01,Breads,50.0,42.5"),
                         QStringLiteral("Rusk,RSK-1,General,40.0,35.0")}));

  // Another register's preferences know no wholesale prices; an import through them fills them in.
  const QString other = folder.filePath(QStringLiteral("other.json"));
  ASSERT_EQ(runPosctl({"items-export", db, csv, "--preferences", other}).exitCode, 0);
  // The fifth column is empty though the database is the same, which shows that the wholesale
  // price is not read from there.
  EXPECT_EQ(linesStartingWith(fileBytes(csv), items), (QStringList{QStringLiteral("White Bread,BKY-BR-01,Breads,50.0,"),
                                                                   QStringLiteral("Rusk,RSK-1,General,40.0,")}));
  ASSERT_EQ(runPosctl({"items-import", db, sheet, "--apply", "--preferences", other}).exitCode, 0);
  ASSERT_EQ(runPosctl({"items-export", db, csv, "--preferences", other}).exitCode, 0);
  EXPECT_EQ(linesStartingWith(fileBytes(csv), items),
            (QStringList{QStringLiteral("White Bread,BKY-BR-01,Breads,50.0,42.5"),
                         QStringLiteral("Rusk,RSK-1,General,40.0,35.0")}));
  // An option that lacks its value is a usage error.
  EXPECT_EQ(runPosctl({"items-export", db, csv, "--preferences"}).exitCode, 2);
}

}  // namespace
}  // namespace morvado::testing
