/*
 * Prints tickets through the table service and checks which number each one gets, what is stored
 * for it and what reaches the kitchen's print queue. The fake clock decides the day that numbers
 * are counted in, and the flags on the fake queues decide how a job ends, so both are set before
 * the print they are meant for. The failure tests then print once more, to show that a ticket that
 * was not recorded leaves no gap in the numbers.
 */
#include "kitchen/table_register_fixture.h"
#include "features/kitchen/data/kitchen_service.h"
#include "features/kitchen/data/table_overviews_provider.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimeZone>

namespace morvado::testing {
namespace {

class KotNumberingTest : public TableRegisterTest {
 protected:
  // Waits for the whole send, so a failed print reaches the test as an exception and not as a
  // number.
  std::int64_t printKot(std::vector<CartItem> lines, KotTicketOptions options = {}) {
    return await(tables()->printKot(std::move(lines), std::nullopt, std::nullopt, std::move(options)));
  }
  std::vector<std::int64_t> numbers() {
    std::vector<std::int64_t> kotNos;
    for (const KotTicket& ticket : tickets()) kotNos.push_back(ticket.kotNo);
    return kotNos;
  }
};

TEST_F(KotNumberingTest, NumbersCountEveryTicketOfTheDayAndStartAgainAtLocalMidnight) {
  // The times are built in the system's time zone because the day changes at local midnight, not
  // at midnight UTC.
  clock->setNow(QDateTime(QDate(2026, 12, 15), QTime(23, 58), QTimeZone::systemTimeZone()));
  EXPECT_EQ(printKot({{.item = tea, .quantity = 1}}), 1);
  // Billed and cancelled tickets of the day count too.
  EXPECT_EQ(printKot({{.item = tea, .quantity = 1}}, {.billId = 7}), 2);
  // A negative quantity makes this a cancellation ticket, which takes a number like any other.
  EXPECT_EQ(printKot({{.item = tea, .quantity = -1}}, {.tableId = QStringLiteral("t1")}), 3);
  // With ticket 3 cancelled the next number must still be 4; leaving cancelled rows out would give
  // 3 a second time.
  await(db()->customStatement(QStringLiteral("UPDATE kot_tickets SET status = 'cancelled' WHERE kot_no = 3")));
  clock->setNow(QDateTime(QDate(2026, 12, 15), QTime(23, 59), QTimeZone::systemTimeZone()));
  EXPECT_EQ(printKot({{.item = coffee, .quantity = 1}}), 4);

  clock->setNow(QDateTime(QDate(2026, 12, 16), QTime(0, 1), QTimeZone::systemTimeZone()));
  EXPECT_EQ(printKot({{.item = dosa, .quantity = 1}}), 1);
  EXPECT_EQ(printKot({{.item = dosa, .quantity = 1}}), 2);
  // Numbers 1 and 2 are now stored twice, once for each day, so a KOT number alone does not
  // identify a row.
  EXPECT_EQ(numbers(), (std::vector<std::int64_t>{1, 2, 3, 4, 1, 2}));
  EXPECT_EQ(tickets()[1].status, QStringLiteral("billed"));
  EXPECT_EQ(tickets()[1].billId, 7);
  EXPECT_EQ(tickets()[4].createdAt, clock->now());
}

TEST_F(KotNumberingTest, TwoOverlappingKotsGetTwoNumbersAndASlipEach) {
  // A waiter's order arrives while the register's KOT is still printing.
  std::optional<std::int64_t> first;
  std::optional<std::int64_t> second;
  // The lambda takes its values as parameters because a coroutine keeps those in its own frame,
  // while captures would be gone with the temporary lambda. The out pointers refer to locals of
  // the test, so both tasks have to finish before it returns.
  spawn([](std::shared_ptr<TableService> service, Item item, std::optional<std::int64_t>* out) -> Task<void> {
    *out = co_await service->printKot({{.item = item, .quantity = 2}}, OrderType::dineIn, std::nullopt,
                                      {.tableId = QStringLiteral("t1"), .tableLabel = QStringLiteral("Table 1")});
  }(tables(), tea, &first));
  spawn([](std::shared_ptr<TableService> service, Item item, std::optional<std::int64_t>* out) -> Task<void> {
    *out = co_await service->printKot({{.item = item, .quantity = 1}}, std::nullopt, std::nullopt, {});
  }(tables(), coffee, &second));
  ASSERT_EVENTUALLY(first && second);
  // Either task may get number 1; the test only asks that the two differ.
  EXPECT_NE(*first, *second);
  EXPECT_EQ(numbers(), (std::vector<std::int64_t>{1, 2}));
  ASSERT_EQ(kitchenJobs(), 2u);
  QStringList slipNumbers;
  // Each job is searched for both numbers, so a slip lost, printed twice or carrying the other's
  // number changes the list. Sorting it makes the order of the two jobs irrelevant.
  for (const auto& [queue, bytes] : queues->sent) {
    for (int kot : {1, 2}) {
      if (bytes.contains(QByteArrayLiteral("KOT #: ") + QByteArray::number(kot))) slipNumbers << QString::number(kot);
    }
  }
  slipNumbers.sort();
  EXPECT_EQ(slipNumbers, (QStringList{"1", "2"}));
}

TEST_F(KotNumberingTest, WithTheKitchenOnItsDisplayTheTicketIsRecordedAndNothingPrints) {
  await(container->notifier(kitchenPrinterModeProvider)->setMode(KitchenPrinterMode::none));
  EXPECT_EQ(printKot({{.item = tea, .quantity = 2}}, {.tableId = QStringLiteral("t2"), .tableLabel = "Table 2"}), 1);
  EXPECT_EQ(kitchenJobs(), 0u);
  ASSERT_EQ(tickets().size(), 1u);
  EXPECT_EQ(tickets()[0].status, QStringLiteral("open"));
  // Without a printer the stored ticket is what the kitchen sees, so it has to be open at once.
  const std::vector<KitchenTicket> open = await(container->read(kitchenServiceProvider)->open());
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0].row().tableLabel, QStringLiteral("Table 2"));
}

TEST_F(KotNumberingTest, AKotThePrinterRefusedIsNotRecordedAndItsNumberGoesToTheNext) {
  queues->sendFails = true;
  EXPECT_THROW(printKot({{.item = tea, .quantity = 1}}), std::runtime_error);
  EXPECT_TRUE(tickets().empty());
  EXPECT_TRUE(await(container->read(kitchenServiceProvider)->open()).empty());
  queues->sendFails = false;
  EXPECT_EQ(printKot({{.item = tea, .quantity = 1}}), 1);
}

// The kitchen's queue took the job, but the printer did not print it: off and
// waiting, or the job aborted. Either is a failed send the cashier is told of.
// A job still waiting is taken back, so a retry is the only ticket that prints;
// should the queue keep it, the cashier is told that it may still print.
TEST_F(KotNumberingTest, AKotTheKitchenQueueDidNotPrintIsNotRecordedAndNotLeftToPrintLater) {
  // One way a queued job can end: the phase the queue reports, whether it refuses to cancel the
  // job, the exact message for the cashier, and whether the job must be among the cancelled ones
  // afterwards.
  struct JobEnd {
    PrintJobPhase phase;
    bool cancelRefused;
    const char* told;
    bool takenBack;
  };
  // Only a waiting job can be taken back. The failed one has already ended, so its case expects no
  // cancellation.
  for (const JobEnd& end :
       {JobEnd{PrintJobPhase::waiting, false,
               "The printer \u201CKitchen\u201D did not print it (job pending), so it was taken off the queue and "
               "will not print later.",
               true},
        JobEnd{PrintJobPhase::waiting, true,
               "Waiting for the printer \u201CKitchen\u201D (job pending): the job could not be taken off its queue "
               "and may print when the printer is back.",
               false},
        JobEnd{PrintJobPhase::failed, false, "The printer did not print the job (pending).", false}}) {
    SCOPED_TRACE(end.told);
    queues->jobEnd = end.phase;
    queues->cancelRefused = end.cancelRefused;
    try {
      printKot({{.item = tea, .quantity = 1}}, {.tableId = QStringLiteral("t1"), .tableLabel = "Table 1"});
      ADD_FAILURE() << "the KOT counted as printed";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(QString::fromUtf8(error.what()), QString::fromUtf8(end.told));
    }
    // The newest job's number equals the count of jobs sent so far, so the count is what to look
    // for among the cancelled ones.
    const qint64 job = static_cast<qint64>(queues->sent.size());
    EXPECT_EQ(std::find(queues->cancelled.begin(), queues->cancelled.end(), job) != queues->cancelled.end(),
              end.takenBack);
    EXPECT_TRUE(tickets().empty());
    EXPECT_TRUE(await(container->read(kitchenServiceProvider)->open()).empty());
  }
  queues->jobEnd = PrintJobPhase::completed;
  // The three failed attempts used up no number, so the first ticket that prints is number 1.
  EXPECT_EQ(printKot({{.item = tea, .quantity = 1}}), 1);
  ASSERT_EQ(tickets().size(), 1u);
  EXPECT_EQ(tickets()[0].status, QStringLiteral("open"));
}

// The kitchen has 3 teas and the cart goes to 1 tea and 1 dosa, so the second send needs two
// slips: "Tea -2" and then "Dosa 1". Only the first gets through. The next send must leave the
// cancellation out, or the kitchen would take off 2 teas twice.
TEST_F(KotNumberingTest, OnceTheCancellationPrintedAFailedAdditionSendsOnlyTheAdditionAgain) {
  bill(QStringLiteral("t1"));
  fill({{.item = tea, .quantity = 3}});
  ASSERT_EQ(await(tables()->sendKot(QStringLiteral("t1"), std::nullopt)), 1);
  cart()->updateQuantity(tea, 1);
  cart()->addItem(dosa);
  ASSERT_EVENTUALLY_EQ(cartState().items.size(), 2u);

  // A network printer that takes one connection, the cancellation, and then is gone.
  QTcpServer printer;
  ASSERT_TRUE(printer.listen(QHostAddress::LocalHost));
  const quint16 port = printer.serverPort();
  QByteArray received;
  // Closing the server inside the handler stops it listening but leaves the accepted socket open,
  // so the first slip can still be read while a second connection is refused.
  QObject::connect(&printer, &QTcpServer::newConnection, &printer, [&] {
    QTcpSocket* socket = printer.nextPendingConnection();
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [&received, socket] { received += socket->readAll(); });
    printer.close();
  });
  await(container->notifier(kitchenPrinterModeProvider)->setMode(KitchenPrinterMode::network));
  await(container->notifier(kitchenPrinterAddressProvider)->set(QStringLiteral("127.0.0.1:%1").arg(port)));
  EXPECT_THROW(await(tables()->sendKot(QStringLiteral("t1"), std::nullopt)), std::runtime_error);
  // The first order and the cancellation are stored; the addition that failed is not.
  ASSERT_EQ(tickets().size(), 2u);
  EXPECT_EQ(linesOf(HeldCartCodec::decode(tickets()[1].itemsJson)), QStringList{"Tea -2"});
  ASSERT_EVENTUALLY(received.contains("KOT - CANCELLED"));

  await(container->notifier(kitchenPrinterModeProvider)->setMode(KitchenPrinterMode::system));
  // The cancellation kept number 2, so the addition goes out as 3.
  ASSERT_EQ(await(tables()->sendKot(QStringLiteral("t1"), std::nullopt)), 3);
  EXPECT_FALSE(queues->sent.back().second.contains("KOT - CANCELLED"));
  ASSERT_EQ(tickets().size(), 3u);
  EXPECT_EQ(linesOf(HeldCartCodec::decode(tickets()[2].itemsJson)), QStringList{"Dosa 1"});
  // The record of what the kitchen has now matches the cart, so both parts of the change are
  // accounted for.
  EXPECT_EQ(linesOf(HeldCartCodec::decode(*session(QStringLiteral("t1"))->lastKotItemsJson)),
            (QStringList{"Tea 1", "Dosa 1"}));
}

}  // namespace
}  // namespace morvado::testing
