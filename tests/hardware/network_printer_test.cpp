#include "core/utils/run_task.h"
#include "features/hardware/data/network_printer.h"
#include "hardware/raw_printer_listener.h"
#include "support/wait_until.h"

#include <QTcpServer>

#include <gtest/gtest.h>

namespace morvado::testing {
namespace {

using namespace std::chrono_literals;

std::string failureOf(Task<void> task) {
  try {
    runTaskToCompletion(std::move(task));
  } catch (const std::exception& error) {
    return error.what();
  }
  return "no failure";
}

QString local(quint16 port) { return QStringLiteral(" 127.0.0.1:%1 ").arg(port); }

TEST(PrinterAddress, ReadsHostAndPortWithPort9100ByDefault) {
  EXPECT_EQ(parsePrinterAddress("  192.168.1.50 "), (PrinterAddress{"192.168.1.50", 9100}));
  EXPECT_EQ(parsePrinterAddress("192.168.1.50:9101"), (PrinterAddress{"192.168.1.50", 9101}));
  EXPECT_EQ(parsePrinterAddress(":9101"), (PrinterAddress{":9101", 9100}));
  for (const char* unreadable : {"", "   ", "192.168.1.50:0", "192.168.1.50:65536", "192.168.1.50:abc", "192.168.1.50:"}) {
    EXPECT_EQ(parsePrinterAddress(unreadable), std::nullopt) << unreadable;
  }
}

TEST(NetworkPrinter, JobsOfOnePrinterArriveWholeAndInTheOrderSent) {
  RawPrinterListener printer;
  NetworkPrinterSender sender;
  bool firstDone = false;
  bool secondDone = false;
  auto sendOne = [](NetworkPrinterSender* to, QString address, QByteArray bytes, bool* done) -> Task<void> {
    co_await to->send(address, bytes);
    *done = true;
  };
  const QByteArray first = QByteArray("\x1b@KOT 1\n", 8) + QByteArray(200000, 'a');
  const QByteArray second = QByteArray("\x1b@KOT 2\n", 8);
  spawn(sendOne(&sender, local(printer.port()), first, &firstDone));
  spawn(sendOne(&sender, local(printer.port()), second, &secondDone));
  ASSERT_EVENTUALLY(firstDone && secondDone && printer.jobs().size() == 2u);
  EXPECT_EQ(printer.jobs()[0], first);
  EXPECT_EQ(printer.jobs()[1], second);
}

TEST(NetworkPrinter, AnAddressWithoutPrinterOrAnUnreadableOneFailsWithTheSentence) {
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
  const quint16 port = closed.serverPort();
  closed.close();
  NetworkPrinterSender sender;
  EXPECT_EQ(failureOf(sender.send(local(port), "x")),
            QStringLiteral("Kitchen printer at 127.0.0.1:%1 is not reachable (Connection refused).").arg(port).toStdString());
  EXPECT_EQ(failureOf(sender.send("192.168.1.50:99999", "x")), "Enter the kitchen printer IP, e.g. 192.168.1.50");
}

TEST(NetworkPrinter, AStalledPrinterFailsAtTheWriteLimitAndHoldsUpNoOtherPrinter) {
  RawPrinterListener stalled(false);
  RawPrinterListener working;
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
  EXPECT_EQ(working.jobs().front(), "KOT");
  ASSERT_TRUE(waitUntil([&] { return !stalledFailure.empty(); }, 20000));
  EXPECT_EQ(stalledFailure.rfind(QStringLiteral("Kitchen printer at 127.0.0.1:%1 did not take the ticket (").arg(stalled.port()).toStdString(), 0), 0u)
      << stalledFailure;
}

// Bytes written into the socket are not printed: a job small enough to sit in
// the kernel's buffers of both ends is done only when the printer took it.
TEST(NetworkPrinter, APrinterThatNeverReadsIsNeverReportedPrinted) {
  RawPrinterListener neverReads(false);
  NetworkPrinterSender sender({.connect = 2s, .write = 1s});
  for (const int size : {55 * 1024, 400 * 1024}) {
    const std::string failure = failureOf(sender.send(local(neverReads.port()), QByteArray(size, 'x')));
    EXPECT_EQ(failure.rfind(QStringLiteral("Kitchen printer at 127.0.0.1:%1 did not take the ticket (")
                                .arg(neverReads.port())
                                .toStdString(),
                            0),
              0u)
        << size << ": " << failure;
  }
}

}  // namespace
}  // namespace morvado::testing
