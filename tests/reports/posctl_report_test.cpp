/*
 * Runs posctl as a separate process over a database the test has filled and closed, then checks
 * the JSON it prints and its exit codes. SetUp writes the bills before each test, and report()
 * starts the tool and parses its output. The bills lie close around a midnight, so a wrong zone or
 * day boundary would move revenue to another day.
 */
#include "reports/posctl_in_india.h"
#include "reports/sales_database.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QDir>

namespace morvado::testing {
namespace {

using nlohmann::json;

struct ReportRun {
  int exitCode = -1;
  json out;
};

ReportRun report(const QString& database, const QStringList& options) {
  const PosctlRun run = runPosctlInIndia(QStringList{QStringLiteral("report"), database} + options);
  // Output is parsed after exit code 0 only. Any other code gives a null json, whose size is 0.
  return {run.exitCode, run.exitCode == 0 ? json::parse(run.bytes.toStdString()) : json()};
}

class PosctlReportTest : public SalesDatabaseTest {
 protected:
  void SetUp() override {
    addSale({.at = at(10, 23, 59), .lines = {{.name = QStringLiteral("Rice"), .quantity = 1.5, .total = 100.10}}});
    // Two minutes after the first bill, yet on the next local day: in UTC both fall on 10 March,
    // at 18:29 and 18:31. The space in " Cash" must be trimmed for the tender query to count both
    // bills as one mode.
    addSale({.at = at(11, 0, 1),
             .lines = {{.name = QStringLiteral("Rice"), .quantity = 1.7, .total = 200.20}},
             .paymentMode = QStringLiteral(" Cash"),
             .archived = true});
    addSale({.at = at(11, 9),
             .lines = {{.name = QStringLiteral("Tea"), .total = 10}},
             .tax = 0.48,
             .paymentMode = QStringLiteral("UPI"),
             .voided = true});
    // The child process opens the same file, so the test lets go of it first.
    await(db->close());
    database = QDir(folder.paths().documentsDir).filePath(QStringLiteral("cartello.sqlite"));
  }

  ReportRun query(const char* name) {
    return report(database, {QStringLiteral("--from"), QStringLiteral("2025-03-10"), QStringLiteral("--to"),
                             QStringLiteral("2025-03-11"), QStringLiteral("--query"), QString::fromLatin1(name)});
  }

  QString database;
};

TEST_F(PosctlReportTest, PrintsEachQueryAsJsonOfLocalDaysAndExactAmounts) {
  EXPECT_EQ(query("daily").out, json::parse(R"([{"date": "2025-03-10", "totalRevenue": "100.10"},
                                                {"date": "2025-03-11", "totalRevenue": "200.20"}])"));
  EXPECT_EQ(query("tender").out, json::parse(R"([{"paymentMode": "Cash", "count": 2, "total": "300.30"}])"));
  EXPECT_EQ(query("top").out, json::parse(R"([{"itemName": "Rice", "totalQuantity": 3.2, "revenue": "300.30"}])"));
  const json hsn = query("hsn").out;
  // Stops here on an empty result, since hsn[0] on a const array without entries is undefined.
  ASSERT_EQ(hsn.size(), 1u);
  EXPECT_EQ(hsn[0]["hsnCode"], "Unassigned");
  EXPECT_EQ(hsn[0]["totalQuantity"], 3.2);
  const json profit = query("profit").out;
  EXPECT_EQ(profit["netSales"], "300.30");
  EXPECT_EQ(profit["billCount"], 2);
  // Both Rice lines were sold without a cost price; counting the voided Tea would give 3.
  EXPECT_EQ(profit["missing"], 2);
}

TEST_F(PosctlReportTest, RefusesWrongArguments) {
  const QStringList wrong[] = {
      {QStringLiteral("--from"), QStringLiteral("2025-03-10"), QStringLiteral("--query"), QStringLiteral("daily")},
      {QStringLiteral("--from"), QStringLiteral("10/03/2025"), QStringLiteral("--to"), QStringLiteral("2025-03-11"),
       QStringLiteral("--query"), QStringLiteral("daily")},
      {QStringLiteral("--from"), QStringLiteral("2025-03-12"), QStringLiteral("--to"), QStringLiteral("2025-03-11"),
       QStringLiteral("--query"), QStringLiteral("daily")},
      {QStringLiteral("--from"), QStringLiteral("2025-03-10"), QStringLiteral("--to"), QStringLiteral("2025-03-11"),
       QStringLiteral("--query"), QStringLiteral("weekly")},
  };
  // Refused with 2: no --to, a date not in ISO form, a start after the end, an unknown query.
  for (const QStringList& arguments : wrong)
    EXPECT_EQ(report(database, arguments).exitCode, 2) << arguments.join(u' ').toStdString();
  // Valid arguments over a database file that does not exist give 1, not 2.
  EXPECT_EQ(report(database + QStringLiteral(".missing"),
                   {QStringLiteral("--from"), QStringLiteral("2025-03-10"), QStringLiteral("--to"),
                    QStringLiteral("2025-03-11"), QStringLiteral("--query"), QStringLiteral("daily")})
                .exitCode,
            1);
}

}  // namespace
}  // namespace morvado::testing
