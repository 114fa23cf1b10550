/*
 * Sends tickets over real loopback sockets to listeners that behave like a good, silent, paperless
 * or stalled printer, and checks both the bytes that arrive and how each send ends. A single send
 * is run to its end with runTaskToCompletion; sends that must overlap are spawned and watched
 * through flags. An ending is a normal return, PrintNotConfirmed when the printer took the ticket
 * but its printing is unknown, or another exception when the ticket was not delivered whole. The
 * tests compare the full sentences, since those tell the outcomes apart.
 */
#include "core/utils/run_task.h"
#include "features/hardware/data/esc_pos_status.h"
#include "features/hardware/data/network_printer.h"
#include "features/hardware/data/print_not_confirmed.h"
#include "support/raw_printer_listener.h"
#include "support/wait_until.h"

#include <QTcpServer>

#include <gtest/gtest.h>

namespace morvado::testing {
namespace {

using namespace std::chrono_literals;

// Turns the way a send ended into text, so one comparison checks both the kind of failure and its
// sentence.
std::string failureOf(Task<NetworkSendOutcome> task) {
  try {
    runTaskToCompletion(std::move(task));
  } catch (const PrintNotConfirmed& unsure) {
    // The prefix keeps a ticket that was taken but not confirmed apart from one that failed
    // outright, which a caller could not tell from the sentence alone.
    return std::string("not confirmed: ") + unsure.what();
  } catch (const std::exception& error) {
    return error.what();
  }
  // A send that succeeds gives this text instead of throwing, so the caller's comparison fails and
  // shows it.
  return "no failure";
}

// rfind from position 0 can match only at the very start. Used for sentences that end in a
// bracketed detail the tests leave open.
bool startsWith(const std::string& text, const QString& start) { return text.rfind(start.toStdString(), 0) == 0; }

// The spaces around the address make every send that uses it depend on trimming as well; the
// expected sentences show the address without them.
QString local(quint16 port) { return QStringLiteral(" 127.0.0.1:%1 ").arg(port); }

// The port must be 1 to 65535, so 0 and 65536 are both unreadable, as is a colon with nothing
// after it. A colon with no host before it does not split the text: ":9101" becomes the host as a
// whole, with port 9100.
TEST(PrinterAddress, ReadsHostAndPortWithPort9100ByDefault) {
  EXPECT_EQ(parsePrinterAddress("  192.168.1.50 "), (PrinterAddress{"192.168.1.50", 9100}));
  EXPECT_EQ(parsePrinterAddress("192.168.1.50:9101"), (PrinterAddress{"192.168.1.50", 9101}));
  EXPECT_EQ(parsePrinterAddress(":9101"), (PrinterAddress{":9101", 9100}));
  for (const char* unreadable : {"", "   ", "192.168.1.50:0", "192.168.1.50:65536", "192.168.1.50:abc", "192.168.1.50:"}) {
    EXPECT_EQ(parsePrinterAddress(unreadable), std::nullopt) << unreadable;
  }
}

TEST(NetworkPrinter, JobsOfOnePrinterArriveWholeAndInTheOrderSent) {
  RawPrinterListener printer({.answersStatus = true});
  NetworkPrinterSender sender;
  bool firstDone = false;
  bool secondDone = false;
  // The address and bytes are taken by value, so the coroutine's own frame keeps them alive while
  // the send is suspended.
  auto sendOne = [](NetworkPrinterSender* to, QString address, QByteArray bytes, bool* done) -> Task<void> {
    co_await to->send(address, bytes);
    *done = true;
  };
  // The first job is 200008 bytes and the second 8, so the short one would easily overtake if the
  // sender did not make it wait its turn.
  const QByteArray first = QByteArray("\x1b@KOT 1\n", 8) + QByteArray(200000, 'a');
  const QByteArray second = QByteArray("\x1b@KOT 2\n", 8);
  spawn(sendOne(&sender, local(printer.port()), first, &firstDone));
  spawn(sendOne(&sender, local(printer.port()), second, &secondDone));
  // The listener's count is awaited beside the two flags because a send finishing and the listener
  // recording its job are separate events.
  ASSERT_EVENTUALLY(firstDone && secondDone && printer.jobs().size() == 2u);
  // Each ticket, then the question whether it printed.
  EXPECT_EQ(printer.jobs()[0], first + escPosStatusRequest());
  EXPECT_EQ(printer.jobs()[1], second + escPosStatusRequest());
}

// Taken is not printed: only the printer's status answer says it printed, unless
// its test found it never answers (trusted by the bytes then).
TEST(NetworkPrinter, WhatThePrinterAnswersDecidesWhetherTheTicketCountsAsPrinted) {
  // The %1 in an outcome stands for the listener's port, which is known only once that case's
  // listener is running.
  struct Case {
    const char* name;
    PrinterBehaviour printer;
    PrinterStatusCheck check;
    const char* outcome;
  };
  // The three silent rows differ only in the check: confirm throws after the 300 ms wait,
  // trustBytes never asks, and learn asks but accepts silence. The result's statusAnswered then
  // tells what learn found out.
  const Case cases[] = {
      {"on line with paper", {.answersStatus = true}, PrinterStatusCheck::confirm, "printed, status answered"},
      {"out of paper", {.answersStatus = true, .outOfPaper = true}, PrinterStatusCheck::confirm,
       "not confirmed: Kitchen printer at 127.0.0.1:%1 took the ticket but says it is out of paper; it may print "
       "once that is put right."},
      {"silent", {}, PrinterStatusCheck::confirm,
       "not confirmed: Kitchen printer at 127.0.0.1:%1 took the ticket but did not confirm it printed (no status "
       "answer within 0.3 s)."},
      {"silent, known so", {}, PrinterStatusCheck::trustBytes, "printed"},
      {"silent, tested", {}, PrinterStatusCheck::learn, "printed"},
      {"answering, tested", {.answersStatus = true}, PrinterStatusCheck::learn, "printed, status answered"},
  };
  for (const Case& test : cases) {
    // A new listener and sender for each case, so no job or earlier answer carries over to the
    // next.
    RawPrinterListener printer(test.printer);
    NetworkPrinterSender sender({.connect = 2s, .write = 2s, .status = 300ms});
    std::string outcome;
    try {
      const NetworkSendOutcome sent = runTaskToCompletion(sender.send(local(printer.port()), "KOT", test.check));
      outcome = sent.statusAnswered ? "printed, status answered" : "printed";
    } catch (const PrintNotConfirmed& unsure) {
      outcome = std::string("not confirmed: ") + unsure.what();
    }
    EXPECT_EQ(outcome, QString::fromUtf8(test.outcome).replace("%1", QString::number(printer.port())).toStdString())
        << test.name;
    ASSERT_EVENTUALLY_EQ(printer.jobs().size(), 1u);
    // With trustBytes the ticket must arrive alone; with the other two checks the status request
    // follows it, even when no answer comes.
    const QByteArray asked = test.check == PrinterStatusCheck::trustBytes ? QByteArray() : escPosStatusRequest();
    EXPECT_EQ(printer.jobs().front(), QByteArray("KOT") + asked) << test.name;
  }
}

TEST(NetworkPrinter, AnAddressWithoutPrinterOrAnUnreadableOneFailsWithTheSentence) {
  // Listening on port 0 gets a free port from the system; closing the server leaves a port number
  // where nobody listens, so the connection is refused at once instead of timing out.
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
  const quint16 port = closed.serverPort();
  closed.close();
  NetworkPrinterSender sender;
  EXPECT_EQ(failureOf(sender.send(local(port), "x")),
            QStringLiteral("Kitchen printer at 127.0.0.1:%1 is not reachable (Connection refused).").arg(port).toStdString());
  // Port 99999 is out of range, so the failure asks for an address instead of naming a printer
  // that cannot be reached.
  EXPECT_EQ(failureOf(sender.send("192.168.1.50:99999", "x")), "Enter the kitchen printer IP, e.g. 192.168.1.50");
}

TEST(NetworkPrinter, AStalledPrinterFailsAtTheWriteLimitAndHoldsUpNoOtherPrinter) {
  RawPrinterListener stalled({.reading = PrinterReading::never});
  RawPrinterListener working({.answersStatus = true});
  // The limit appears in the expected sentence as 1.5 s, so the two must be changed together.
  NetworkPrinterSender sender({.connect = 2s, .write = 1500ms});
  std::string stalledFailure;
  bool workingDone = false;
  auto sendStalled = [](NetworkPrinterSender* to, QString address, std::string* failure) -> Task<void> {
    try {
      // More than the sockets of both ends can hold.
      co_await to->send(address, QByteArray(64 * 1024 * 1024, 'x'));
      *failure = "no failure";
    } catch (const std::exception& error) {
      *failure = error.what();
    }
  };
  auto sendWorking = [](NetworkPrinterSender* to, QString address, bool* done) -> Task<void> {
    co_await to->send(address, "KOT");
    *done = true;
  };
  spawn(sendStalled(&sender, local(stalled.port()), &stalledFailure));
  spawn(sendWorking(&sender, local(working.port()), &workingDone));
  ASSERT_EVENTUALLY(workingDone);
  ASSERT_EVENTUALLY(working.jobs().size() == 1u);
  EXPECT_EQ(working.jobs().front(), QByteArray("KOT") + escPosStatusRequest());
  // The 20 s here is only the test's patience; the send itself should end at its 1.5 s write
  // limit.
  ASSERT_TRUE(waitUntil([&] { return !stalledFailure.empty(); }, 20000));
  EXPECT_TRUE(startsWith(stalledFailure,
                         QStringLiteral("Kitchen printer at 127.0.0.1:%1 did not take the whole ticket within 1.5 s (")
                             .arg(stalled.port())))
      << stalledFailure;
}

// Bytes written into the socket are not printed: a job small enough for the
// printer's network card is acknowledged at once, one larger than the buffers
// of both ends is not even taken whole. Neither is ever reported printed.
TEST(NetworkPrinter, APrinterThatNeverReadsIsNeverReportedPrinted) {
  RawPrinterListener neverReads({.reading = PrinterReading::never});
  NetworkPrinterSender sender({.connect = 2s, .write = 1s, .status = 300ms});
  const QString where = QStringLiteral("Kitchen printer at 127.0.0.1:%1").arg(neverReads.port());
  // The 1024 bytes go out whole, so that send ends at the 300 ms status wait as not confirmed. The
  // 56320 and 409600 bytes do not, so those end at the 1 s write limit as plain failures.
  const std::pair<int, QString> cases[] = {
      {1024, QStringLiteral("not confirmed: ") + where + QStringLiteral(" took the ticket but did not confirm it")},
      {55 * 1024, where + QStringLiteral(" did not take the whole ticket within 1 s (")},
      {400 * 1024, where + QStringLiteral(" did not take the whole ticket within 1 s (")}};
  for (const auto& [size, failure] : cases) {
    // No check is passed, and the default acts like confirm here: silence is not accepted as
    // printed.
    const std::string told = failureOf(sender.send(local(neverReads.port()), QByteArray(size, 'x')));
    EXPECT_TRUE(startsWith(told, failure)) << size << ": " << told;
  }
}

}  // namespace
}  // namespace morvado::testing
