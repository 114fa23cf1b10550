/*
 * Drives the posctl tool's checkout and return commands against SQLite files in temporary folders.
 * Each run works on the database file that earlier runs left, so the tests follow numbers,
 * refusals and refunds from one run to the next, and some open the file directly to change or
 * count rows. Any such connection is closed before the tool runs again. Settings reach the tool
 * through a preferences file named on the command line.
 */
#include "support/posctl_run.h"

#include <gtest/gtest.h>

#include "core/database/app_database.h"
#include "support/await_task.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace morvado {
namespace {

using testing::PosctlRun;
using testing::posctlTool;
using testing::runPosctl;

// A file of the test's folder holding `text`, for posctl to read; its path.
QString writtenFile(const QTemporaryDir& folder, const char* name, const char* text) {
  const QString path = folder.filePath(QString::fromLatin1(name));
  QFile file(path);
  // EXPECT is used because ASSERT returns without a value and so works only in void functions.
  // Truncate lets a test write the same name again for its next case.
  EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(text);
  // The file is closed, and its buffer flushed, when the QFile goes out of scope here, before a
  // caller can hand the path to posctl.
  return path;
}

TEST(PosctlCheckout, WritesOneBillPerRunIntoANewFileNumberedAfterTheStoredOnes) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // Only a path so far: the first checkout has to create the database itself.
  const QString database = folder.filePath(QStringLiteral("register.sqlite"));
  const QString cart = QStringLiteral(CART_FIXTURES "/cart_worked_example.json");

  const PosctlRun first = runPosctl({QStringLiteral("checkout"), database, cart});
  EXPECT_EQ(first.exitCode, 0) << first.err.toStdString();
  EXPECT_EQ(first.out, QStringLiteral("bill 1\nbillNumber 1\nlines 2\ntotal 221.4\ntaxAmount 33.77\n"
                                      "discountAmount 62.37\n"));
  const PosctlRun second = runPosctl({QStringLiteral("checkout"), database, cart});
  EXPECT_EQ(second.exitCode, 0) << second.err.toStdString();
  // The second run is given nothing but the database and the cart, and still goes on from bill 1.
  EXPECT_TRUE(second.out.startsWith(QStringLiteral("bill 2\nbillNumber 2\n"))) << second.out.toStdString();
}

// The register's settings come from the file given: daily numbering starts today's bills at 1 above a bill of
// yesterday numbered 5, continuous numbering goes on at 6, and GST invoicing numbers the invoice under its prefix.
TEST(PosctlCheckout, TakesTheNumberingModeAndGstInvoicingFromThePreferencesFile) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString database = folder.filePath(QStringLiteral("register.sqlite"));
  const QString cart = QStringLiteral(CART_FIXTURES "/cart_worked_example.json");
  ASSERT_EQ(runPosctl({QStringLiteral("checkout"), database, cart}).exitCode, 0);
  {
    // The block ends this connection before posctl opens the same file.
    auto stored = std::make_shared<AppDatabase>(LazyConnection::forFile(database));
    // 86400 is one day in seconds, which makes the stored bill yesterday's, with number 5.
    testing::await(stored->customStatement(
        QStringLiteral("UPDATE bills SET bill_number = 5, bill_date_time = bill_date_time - 86400")));
    testing::await(stored->close());
  }
  const QString daily = writtenFile(folder, "daily.json", R"({"bill_number_mode": "daily"})");
  const QString continuousGst = writtenFile(folder, 
      "gst.json", R"({"bill_number_mode": "continuous", "gst_invoicing_enabled": true, "gst_invoice_prefix": "MV"})");

  const PosctlRun today = runPosctl({QStringLiteral("checkout"), database, cart, QStringLiteral("--preferences"), daily});
  // The row id goes on to 2 while the daily number starts again at 1.
  EXPECT_TRUE(today.out.startsWith(QStringLiteral("bill 2\nbillNumber 1\n"))) << today.out.toStdString() << today.err.toStdString();
  const PosctlRun next =
      runPosctl({QStringLiteral("checkout"), database, cart, QStringLiteral("--preferences"), continuousGst});
  // Continuous numbering goes one above the highest stored number, 5 + 1 = 6, and not one above
  // the latest bill, whose number is 1.
  EXPECT_TRUE(next.out.startsWith(QStringLiteral("bill 3\nbillNumber 6\n"))) << next.out.toStdString() << next.err.toStdString();

  auto stored = std::make_shared<AppDatabase>(LazyConnection::forFile(database));
  const std::vector<QueryRow> invoices = testing::await(
      stored->customSelect(QStringLiteral("SELECT id, invoice_no FROM bills ORDER BY id")).get());
  testing::await(stored->close());
  // Stops the test before the rows are indexed below.
  ASSERT_EQ(invoices.size(), 3u);
  // Index 1 is bill 2, checked out with the daily settings, which do not switch GST invoicing on,
  // so its invoice number is null.
  EXPECT_FALSE(invoices[1].read<std::optional<QString>>(QStringLiteral("invoice_no")));
  const QString invoice = invoices[2].read<std::optional<QString>>(QStringLiteral("invoice_no")).value_or(QString());
  // 0001 shows that invoices have a count of their own, apart from the bill number 6. The part
  // between prefix and number is left open.
  EXPECT_TRUE(invoice.startsWith(QStringLiteral("MV/")) && invoice.endsWith(QStringLiteral("/0001"))) << invoice.toStdString();
}

TEST(PosctlCheckout, ACartTheWriterRefusesExitsWithTwoAndWritesNothing) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString database = folder.filePath(QStringLiteral("register.sqlite"));
  // A line with an id refers to a catalogue item, and this new database has none with id 7.
  const QString cart = writtenFile(folder, "ghost.json", R"({"lines": [{"id": 7, "name": "Ghost", "price": 10}]})");

  const PosctlRun refused = runPosctl({QStringLiteral("checkout"), database, cart});
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_EQ(refused.err, QStringLiteral("posctl checkout: Ghost is no longer in the catalogue\n"));
  EXPECT_TRUE(refused.out.isEmpty());

  const PosctlRun next = runPosctl({QStringLiteral("checkout"), database, QStringLiteral(CART_FIXTURES "/cart_worked_example.json")});
  // Bill 1 with number 1 shows that the refused run left no row behind and used up no number.
  EXPECT_TRUE(next.out.startsWith(QStringLiteral("bill 1\nbillNumber 1\n"))) << next.err.toStdString();
}

// Values with more decimals than the register keeps would store a row that says another amount than the bill (a
// price of 10.555 on a bill of 10.56, 0.001 on a bill of 0.00 that used a number): each is refused with its
// sentence, and nothing is stored.
TEST(PosctlCheckout, ValuesWithMoreDecimalsThanTheRegisterKeepsAreRefused) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString database = folder.filePath(QStringLiteral("register.sqlite"));
  struct Case {
    const char* cart;
    const char* sentence;
  };
  // The check is on each value and not on the resulting amount: 10.1234 × 1000 is 10123.4, which
  // fits two decimals, yet the price is refused. Quantities may have three decimals, so 1.0005 is
  // one too many.
  const Case cases[] = {
      {R"({"lines": [{"name": "Tea", "price": 10.555}]})", "The price of Tea can have at most two decimals"},
      {R"({"lines": [{"name": "Tea", "price": 10.1234, "quantity": 1000}]})",
       "The price of Tea can have at most two decimals"},
      {R"({"lines": [{"name": "Tea", "price": 0.001}]})", "The price of Tea can have at most two decimals"},
      {R"({"lines": [{"name": "Tea", "price": 10, "quantity": 1.0005}]})",
       "The quantity of Tea can have at most three decimals"},
      {R"({"lines": [{"name": "Tea", "price": 10, "taxPercent": 18.555}]})",
       "The tax rate of Tea can have at most two decimals"},
      {R"({"lines": [{"name": "Tea", "price": 10, "discountAmount": 1.005}]})",
       "The discount of Tea can have at most two decimals"},
      {R"({"discount": 1.005, "lines": [{"name": "Tea", "price": 10}]})",
       "The bill discount can have at most two decimals"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cart);
    const QString cart = writtenFile(folder, "cart.json", c.cart);
    const PosctlRun refused = runPosctl({QStringLiteral("checkout"), database, cart});
    EXPECT_EQ(refused.exitCode, 2);
    // Only the end of the message is compared, which leaves the text before the sentence open.
    EXPECT_TRUE(refused.err.endsWith(QStringLiteral(": %1\n").arg(QString::fromLatin1(c.sentence))))
        << refused.err.toStdString();
    EXPECT_TRUE(refused.out.isEmpty()) << refused.out.toStdString();
  }
  // After the whole table of refusals on this one database, the first good cart still gets bill 1
  // and number 1.
  const PosctlRun first = runPosctl({QStringLiteral("checkout"), database, QStringLiteral(CART_FIXTURES "/cart_worked_example.json")});
  EXPECT_TRUE(first.out.startsWith(QStringLiteral("bill 1\nbillNumber 1\n"))) << first.err.toStdString();
}

// Three pens of 3.33 with 0.01 off the bill: 9.98 paid, and 9.98 back for all of them, never 9.99.
TEST(PosctlReturn, RefundsWhatTheBillPaidThroughTheReturnService) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString database = folder.filePath(QStringLiteral("register.sqlite"));
  // Seeding fills the catalogue, so the cart's line with id 1 has an item to refer to. The name
  // and price on the bill are those of the cart.
  ASSERT_EQ(runPosctl({QStringLiteral("seed"), database, QStringLiteral("bakery")}).exitCode, 0);
  const QString cart =
      writtenFile(folder, "pens.json", R"({"discount": 0.01, "lines": [{"id": 1, "name": "Pen", "price": 3.33, "quantity": 3}]})");
  // Two equal bills: the first is returned whole, the second by a single piece.
  for (int bill = 0; bill < 2; ++bill) {
    const PosctlRun sold = runPosctl({QStringLiteral("checkout"), database, cart});
    ASSERT_EQ(sold.exitCode, 0) << sold.err.toStdString();
    // 3 × 3.33 = 9.99, less 0.01 is 9.98.
    EXPECT_TRUE(sold.out.contains(QStringLiteral("\ntotal 9.98\n"))) << sold.out.toStdString();
  }

  struct Case {
    QStringList arguments;
    int exitCode;
    QString out;
    QString err;
  };
  // The cases share one database and depend on their order: the second is refused because the
  // first has already returned bill 1. One pen of bill 2 refunds its share of what was paid, 9.98
  // / 3 = 3.3267, rounded to 3.33. That return gets id 2, so the refusal before it took none. Bill
  // lines are counted from 1, and a bill id without an option shows the usage.
  const std::vector<Case> cases{
      {{QStringLiteral("1"), QStringLiteral("--all")}, 0, QStringLiteral("return 1\nlines 1\nrefund 9.98\n"), {}},
      {{QStringLiteral("1"), QStringLiteral("--all")}, 2, {}, QStringLiteral("posctl return: This bill already has a return\n")},
      {{QStringLiteral("2"), QStringLiteral("--line"), QStringLiteral("1"), QStringLiteral("1")}, 0,
       QStringLiteral("return 2\nlines 1\nrefund 3.33\n"), {}},
      {{QStringLiteral("2"), QStringLiteral("--line"), QStringLiteral("2"), QStringLiteral("1")}, 2, {},
       QStringLiteral("posctl return: The bill has no line 2\n")},
      {{QStringLiteral("9"), QStringLiteral("--all")}, 2, {}, QStringLiteral("posctl return: This bill was not found\n")},
      {{QStringLiteral("1")}, 2, {}, QStringLiteral("usage: posctl return <db> <bill id> [--all | --line <n> <qty>] [--preferences <file>]\n")},
  };
  for (const Case& c : cases) {
    const PosctlRun run = runPosctl(QStringList{QStringLiteral("return"), database} + c.arguments);
    SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
  }
}

// With GST invoicing on in the preferences given, a return is a credit note with the next number of its year, as
// the returns screen draws it; without them it has none.
TEST(PosctlReturn, DrawsACreditNoteNumberWhenGstInvoicingIsOn) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString database = folder.filePath(QStringLiteral("register.sqlite"));
  const QString preferences = writtenFile(folder, "preferences.json", R"({"gst_invoicing_enabled": true})");
  ASSERT_EQ(runPosctl({QStringLiteral("seed"), database, QStringLiteral("bakery")}).exitCode, 0);
  const QString cart = writtenFile(folder, "pen.json", R"({"lines": [{"id": 1, "name": "Pen", "price": 3.33}]})");
  // Each return below needs its own bill, since a bill that already has a return is refused.
  for (int bill = 0; bill < 3; ++bill) ASSERT_EQ(runPosctl({QStringLiteral("checkout"), database, cart}).exitCode, 0);

  const PosctlRun first = runPosctl({QStringLiteral("return"), database, QStringLiteral("1"), QStringLiteral("--all"),
                                     QStringLiteral("--preferences"), preferences});
  EXPECT_EQ(first.exitCode, 0) << first.err.toStdString();
  // The year part is matched by its form alone, so the test passes on any date.
  EXPECT_TRUE(first.out.contains(QRegularExpression(QStringLiteral("\ncreditNoteNo CN/[0-9]{4}-[0-9]{2}/0001\n$"))))
      << first.out.toStdString();
  const PosctlRun second = runPosctl({QStringLiteral("return"), database, QStringLiteral("2"), QStringLiteral("--all"),
                                      QStringLiteral("--preferences"), preferences});
  // 0002 comes from a separate run, so the count has to outlast the process that drew 0001.
  EXPECT_TRUE(second.out.contains(QRegularExpression(QStringLiteral("\ncreditNoteNo CN/[0-9]{4}-[0-9]{2}/0002\n$"))))
      << second.out.toStdString() << second.err.toStdString();
  // Same database, but no preferences file, so the setting is off for this run although earlier
  // returns had numbers.
  const PosctlRun plain = runPosctl({QStringLiteral("return"), database, QStringLiteral("3"), QStringLiteral("--all")});
  EXPECT_EQ(plain.exitCode, 0) << plain.err.toStdString();
  EXPECT_FALSE(plain.out.contains(QStringLiteral("creditNoteNo"))) << plain.out.toStdString();
}

// Two registers on one file: each of two processes checks out bill after bill
// while the other does, with GST invoicing on. Every run either prints its bill
// or says why not; no bill or invoice number is stored twice.
TEST(PosctlCheckout, TwoProcessesCheckingOutIntoOneFileNeverShareANumber) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString database = folder.filePath(QStringLiteral("register.sqlite"));
  const QString preferences =
      writtenFile(folder, "preferences.json", R"({"gst_invoicing_enabled": true, "gst_invoice_prefix": "INV"})");
  const QStringList arguments{QStringLiteral("checkout"), database, QStringLiteral(CART_FIXTURES "/cart_worked_example.json"),
                              QStringLiteral("--preferences"), preferences};
  // The file exists before the race, as a register's does.
  ASSERT_EQ(runPosctl(arguments).exitCode, 0);

  constexpr int kRunsPerProcess = 12;
  // Counts the bill just written, and the set below starts with its number for the same reason.
  int succeeded = 1;
  QSet<QString> printedBillNumbers{QStringLiteral("1")};
  // One slot for each of the two lanes. An empty slot means that its lane has no more runs to do.
  std::vector<std::unique_ptr<QProcess>> running(2);
  std::vector<int> started(2, 0);
  // Puts a new process into the lane and counts it. It does not wait, so both lanes can be running
  // at the same time.
  auto start = [&](std::size_t lane) {
    running[lane] = std::make_unique<QProcess>();
    running[lane]->start(posctlTool(), arguments);
    ++started[lane];
  };
  start(0);
  start(1);
  // Ends when both slots are empty, after 12 runs in each lane.
  while (running[0] || running[1]) {
    for (std::size_t lane = 0; lane < running.size(); ++lane) {
      if (!running[lane]) continue;
      // Waits at most 20 ms, so that neither lane holds up the other for long. The state is
      // checked first because waitForFinished returns false for a process that has already ended,
      // and such a run would then never be collected.
      if (running[lane]->state() != QProcess::NotRunning && !running[lane]->waitForFinished(20)) continue;
      const QString out = QString::fromUtf8(running[lane]->readAllStandardOutput());
      const QString err = QString::fromUtf8(running[lane]->readAllStandardError());
      if (running[lane]->exitCode() == 0) {
        ++succeeded;
        // Takes what follows "billNumber " up to the end of that line: "bill 4\nbillNumber
        // 4\nlines 2" gives "4".
        const QString number = out.section(QStringLiteral("billNumber "), 1).section(QLatin1Char('\n'), 0, 0);
        EXPECT_FALSE(printedBillNumbers.contains(number)) << "bill number " << number.toStdString() << " printed twice";
        printedBillNumbers.insert(number);
      } else {
        // A failure says so: never a silent exit, never a bill printed.
        EXPECT_TRUE(err.startsWith(QStringLiteral("posctl checkout: "))) << err.toStdString();
        EXPECT_TRUE(out.isEmpty()) << out.toStdString();
      }
      // Clearing the slot is what lets the outer loop end once the lane has used up its runs.
      running[lane].reset();
      if (started[lane] < kRunsPerProcess) start(lane);
    }
  }

  auto stored = std::make_shared<AppDatabase>(LazyConnection::forFile(database));
  const std::vector<QueryRow> counts =
      testing::await(stored->customSelect(QStringLiteral("SELECT COUNT(*) AS bills, COUNT(DISTINCT bill_number) AS numbers, "
                                               "COUNT(DISTINCT invoice_no) AS invoices FROM bills"))
                .get());
  testing::await(stored->close());
  // Every stored bill must belong to a run that reported success; a run that stored a bill and
  // then failed would make this count too high.
  EXPECT_EQ(counts.front().read<std::int64_t>(QStringLiteral("bills")), succeeded);
  // COUNT(DISTINCT) skips nulls, so equality here and for the invoices shows that each bill has a
  // number and that no two share one.
  EXPECT_EQ(counts.front().read<std::int64_t>(QStringLiteral("numbers")), succeeded);
  EXPECT_EQ(counts.front().read<std::int64_t>(QStringLiteral("invoices")), succeeded);
  // With the bill written before the race, 1 + 2 × 12 = 25 successes are possible. Runs may fail
  // as long as they say so, but at least 12 must succeed.
  EXPECT_GE(succeeded, kRunsPerProcess) << "most runs must get through the busy time-out";
}

TEST(PosctlCheckout, EndsAfterItsCountersAreWrittenAndLeavesNoTemporaryFolder) {
  QTemporaryDir folder;
  QTemporaryDir temporary;
  ASSERT_TRUE(folder.isValid() && temporary.isValid());
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Qt takes its temporary path from TMPDIR on Unix, so what the tool leaves there ends up in a
  // folder that this test alone looks at.
  environment.insert(QStringLiteral("TMPDIR"), temporary.path());
  const QString database = folder.filePath(QStringLiteral("register.sqlite"));
  const QString cart = QStringLiteral(CART_FIXTURES "/cart_worked_example.json");
  // The counters' write raced the end of the run about one time in four.
  for (int run = 1; run <= 12; ++run) {
    // Something that shows in one run out of four stays hidden through twelve with a chance of
    // 0.75^12, about 3 in 100, so a single run would prove little.
    const PosctlRun checkout = runPosctl({QStringLiteral("checkout"), database, cart}, 120000, environment);
    ASSERT_EQ(checkout.exitCode, 0) << checkout.err.toStdString();
    // The error stream must be empty even though the exit code is 0, since a successful run could
    // still print a complaint as it ends.
    EXPECT_EQ(checkout.err, QString()) << "run " << run;
    // Hidden entries are listed too, so a folder whose name starts with a dot is also found.
    EXPECT_EQ(QDir(temporary.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList())
        << "run " << run;
  }
}

}  // namespace
}  // namespace morvado
