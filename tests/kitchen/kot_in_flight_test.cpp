// The table bill does not wait for the kitchen's ticket, so a table may be
// paid, cancelled, shifted or merged while its KOT is still printing. The
// ticket goes with the table's other tickets, and however its send ends, it is
// recorded on the ticket alone: never as an open KOT of a freed table, and
// never onto the next guests' order of the table.
#include "kitchen/table_register_fixture.h"
#include "features/billing/data/cart_lines.h"
#include "features/billing/presentation/quick_pay.h"
#include "features/hardware/data/network_printer.h"
#include "features/kitchen/data/kot_tickets.h"

#include "support/raw_printer_listener.h"

#include <QToolButton>

namespace morvado::testing {
namespace {

using namespace std::chrono_literals;

// How the kitchen printer ends the send the test holds.
enum class SendEnd { printed, notConfirmed, failed };

class KotInFlightTest : public TableRegisterTest {
 protected:
  KotInFlightTest()
      : TableRegisterTest({networkPrinterSenderProvider.overrideWithValue(std::make_shared<NetworkPrinterSender>(
            NetworkPrinterLimits{.connect = 20s, .write = 60s, .status = 60s}))}) {}

  void SetUp() override {
    TableRegisterTest::SetUp();
    await(container->notifier(kitchenPrinterModeProvider)->setMode(KitchenPrinterMode::network));
  }

  void useKitchenPrinter(const RawPrinterListener& printer) {
    await(container->notifier(kitchenPrinterAddressProvider)->set(QStringLiteral("127.0.0.1:%1").arg(printer.port())));
  }
  // A printer slow to read: it prints when the test reads it, and a send it
  // holds fails (a ticket larger than its network card takes) or is not
  // confirmed (one it took whole) when the test switches it off.
  static PrinterBehaviour holding(SendEnd end) {
    return {.reading = PrinterReading::whenTold, .answersStatus = end == SendEnd::printed};
  }
  static void end(RawPrinterListener& printer, SendEnd how) {
    if (how == SendEnd::printed) {
      printer.startReading();
    } else {
      printer.switchOff();
    }
  }
  // What the printer cannot take at once: a long order.
  static std::vector<CartItem> longOrder() {
    std::vector<CartItem> lines;
    for (int dish = 1; dish <= 300; ++dish) {
      lines.push_back({.item = customCartItem(-dish, QStringLiteral("Dish number %1 of the long order").arg(dish), 10),
                       .quantity = 1});
    }
    return lines;
  }
  std::vector<CartItem> orderFor(SendEnd end) {
    std::vector<CartItem> lines{{.item = dosa, .quantity = 1}};
    if (end == SendEnd::failed) {
      for (CartItem& line : longOrder()) lines.push_back(std::move(line));
    } else {
      lines.push_back({.item = coffee, .quantity = 1});
    }
    return lines;
  }
  // The table's first KOT went out whole: the kitchen has one dosa.
  void firstKotPrinted(const QString& tableId) {
    RawPrinterListener answering({.answersStatus = true});
    useKitchenPrinter(answering);
    bill(tableId);
    fill({{.item = dosa, .quantity = 1}});
    ASSERT_TRUE(await(tables()->sendKot(tableId, std::nullopt)).has_value());
  }
  // The table's changes sent to `printer`, which holds them.
  void startSend(const QString& tableId, RawPrinterListener& printer) {
    useKitchenPrinter(printer);
    spawn([](std::shared_ptr<TableService> service, QString id) -> Task<void> {
      try {
        co_await service->sendKot(id, std::nullopt);
      } catch (...) {
      }
    }(tables(), tableId));
    ASSERT_EVENTUALLY(!tickets().empty() && tickets().back().status == kKotPrinting);
  }
  std::optional<KotTicket> ticketNumbered(std::int64_t kotNo) {
    for (const KotTicket& ticket : tickets()) {
      if (ticket.kotNo == kotNo) return ticket;
    }
    return std::nullopt;
  }
  void pressOnShownBar(const QString& label) {
    QToolButton* button = nullptr;
    for (QToolButton* candidate : scaffoldMessengerKey()->current()->findChildren<QToolButton*>()) {
      if (candidate->text() == label) button = candidate;
    }
    ASSERT_NE(button, nullptr) << label.toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
  }
  static QString sentRecordOf(const std::optional<HeldBill>& row) {
    return row && row->lastKotItemsJson ? linesOf(HeldCartCodec::decode(*row->lastKotItemsJson)).join(", ")
                                        : QStringLiteral("none");
  }
};

// The guests pay while the kitchen's ticket prints. It belongs to their bill
// whatever becomes of it; one that may not be in the kitchen stays before the
// cashier (Retry, Mark as sent), and the table's next guests start on an
// order of their own with nothing counted as sent to the kitchen.
TEST_F(KotInFlightTest, ATablePaidWhileItsKotPrintsGivesTheTicketToTheBillHoweverItsSendEnds) {
  connectBillPrinter();
  struct Case {
    const char* name;
    SendEnd end;
    const char* status;
  };
  int guests = 0;
  for (const Case& c : {Case{"printed", SendEnd::printed, "billed"},
                        Case{"not confirmed", SendEnd::notConfirmed, "unconfirmed"},
                        Case{"failed", SendEnd::failed, "unconfirmed"}}) {
    SCOPED_TRACE(c.name);
    const QString table = QStringLiteral("t%1").arg(++guests);
    firstKotPrinted(table);
    const std::int64_t inFlight = tickets().back().kotNo + 1;
    RawPrinterListener kitchen(holding(c.end));
    useKitchenPrinter(kitchen);
    fill(orderFor(c.end));
    const auto billed = startTableBill(table);
    ASSERT_EVENTUALLY(billed->has_value());
    ASSERT_TRUE(**billed);
    ASSERT_TRUE(ticketNumbered(inFlight) && ticketNumbered(inFlight)->status == kKotPrinting);
    ASSERT_TRUE(await(performBillingQuickPay(host.get(), *container, QStringLiteral("Cash"))));
    ASSERT_FALSE(session(table));
    const std::int64_t billId = await(db()->select(db()->bills()).orderBy({db()->bills().id.desc()}).limit(1).getSingle()).id;

    // The next guests sit down before the kitchen's printer is done.
    bill(table);
    fill({{.item = tea, .quantity = 1}});
    await(tables()->flushRegister());
    end(kitchen, c.end);
    ASSERT_EVENTUALLY(ticketNumbered(inFlight) && ticketNumbered(inFlight)->status != kKotPrinting);

    const KotTicket ticket = *ticketNumbered(inFlight);
    EXPECT_EQ(ticket.status, QString::fromLatin1(c.status));
    EXPECT_EQ(ticket.billId, billId);
    EXPECT_EQ(sentRecordOf(session(table)), QStringLiteral("none")) << "the next guests' order is their own";
    EXPECT_EQ(linesOf(sessionLines(table)), QStringList{"Tea 1"});
    if (c.end == SendEnd::printed) continue;

    ASSERT_EVENTUALLY(shownMessage().startsWith(QStringLiteral("KOT #%1 not confirmed: ").arg(inFlight)));
    if (c.end == SendEnd::notConfirmed) {
      pressOnShownBar(QStringLiteral("Mark as sent"));
      ASSERT_EVENTUALLY_EQ(shownMessage(), QStringLiteral("KOT #%1 marked as sent").arg(inFlight));
    } else {
      RawPrinterListener back({.answersStatus = true});
      useKitchenPrinter(back);
      pressOnShownBar(QStringLiteral("Retry"));
      ASSERT_EVENTUALLY_EQ(shownMessage(), QStringLiteral("KOT #%1 printed").arg(inFlight));
      ASSERT_EVENTUALLY_EQ(back.jobs().size(), 1u);
      EXPECT_TRUE(back.jobs()[0].contains(QStringLiteral("KOT #: %1").arg(inFlight).toUtf8()));
      EXPECT_TRUE(back.jobs()[0].contains("Dish number 300 of the long order"));
    }
    EXPECT_EQ(ticketNumbered(inFlight)->status, kKotBilled);
    EXPECT_EQ(ticketNumbered(inFlight)->billId, billId);
    bill(std::nullopt);
  }
}

// A shift takes the ticket on its way to the new table: printed, it is that
// table's; failed, that table's order again holds its lines as not sent. A
// merge the ticket failed under keeps it unconfirmed on the host, since the
// merged record counts its lines as sent.
TEST_F(KotInFlightTest, AShiftOrMergeWhileTheKotPrintsTakesTheTicketAlong) {
  firstKotPrinted(QStringLiteral("t1"));
  fill(orderFor(SendEnd::printed));
  {
    RawPrinterListener kitchen(holding(SendEnd::printed));
    startSend(QStringLiteral("t1"), kitchen);
    await(tables()->shift(QStringLiteral("t1"), QStringLiteral("t5")));
    end(kitchen, SendEnd::printed);
    ASSERT_EVENTUALLY(tickets().back().status != kKotPrinting);
    EXPECT_EQ(tickets().back().status, kKotOpen);
    EXPECT_EQ(tickets().back().tableId, QStringLiteral("t5"));
    EXPECT_EQ(tickets().back().tableLabel, QStringLiteral("Table 5"));
    EXPECT_EQ(sentRecordOf(session(QStringLiteral("t5"))), QStringLiteral("Dosa 1, Coffee 1"));
  }

  firstKotPrinted(QStringLiteral("t2"));
  fill(orderFor(SendEnd::failed));
  const std::size_t before = tickets().size();
  {
    RawPrinterListener kitchen(holding(SendEnd::failed));
    startSend(QStringLiteral("t2"), kitchen);
    await(tables()->shift(QStringLiteral("t2"), QStringLiteral("t6")));
    end(kitchen, SendEnd::failed);
    ASSERT_EVENTUALLY(tickets().size() == before);
  }
  EXPECT_EQ(sentRecordOf(session(QStringLiteral("t6"))), QStringLiteral("Dosa 1")) << "the long order is still owed";
  RawPrinterListener back({.answersStatus = true});
  useKitchenPrinter(back);
  ASSERT_TRUE(await(tables()->sendKot(QStringLiteral("t6"), std::nullopt)).has_value());
  ASSERT_EVENTUALLY_EQ(back.jobs().size(), 1u);
  EXPECT_TRUE(back.jobs()[0].contains("KOT - ADD-ON") && back.jobs()[0].contains("Table: Table 6") &&
              back.jobs()[0].contains("Dish number 300 of the long order"));

  firstKotPrinted(QStringLiteral("t3"));
  fill(orderFor(SendEnd::failed));
  {
    RawPrinterListener kitchen(holding(SendEnd::failed));
    startSend(QStringLiteral("t3"), kitchen);
    await(tables()->merge(QStringLiteral("t3"), QStringLiteral("t4")));
    end(kitchen, SendEnd::failed);
    ASSERT_EVENTUALLY(tickets().back().status != kKotPrinting);
  }
  EXPECT_EQ(tickets().back().status, kKotUnconfirmed);
  EXPECT_EQ(tickets().back().tableId, QStringLiteral("t4"));
  EXPECT_TRUE(sentRecordOf(session(QStringLiteral("t4"))).endsWith(QStringLiteral("Dish number 300 of the long order 1")));
}

// A kitchen queue still following the ticket's job when the order is cancelled:
// the ticket is cancelled with the order and stays so once the job prints.
TEST_F(KotInFlightTest, AnOrderCancelledWhileItsKotPrintsKeepsTheTicketCancelled) {
  await(container->notifier(kitchenPrinterModeProvider)->setMode(KitchenPrinterMode::system));
  bill(QStringLiteral("t1"));
  fill({{.item = dosa, .quantity = 2}});
  Completer<void> warmedUp;
  queues->holdNextJob = warmedUp;
  auto sent = std::make_shared<bool>(false);
  spawn([](std::shared_ptr<TableService> service, std::shared_ptr<bool> sent) -> Task<void> {
    co_await service->sendKot(QStringLiteral("t1"), std::nullopt);
    *sent = true;
  }(tables(), sent));
  ASSERT_EVENTUALLY(!tickets().empty() && tickets().back().status == kKotPrinting);
  await(tables()->cancelOrder(QStringLiteral("t1"), std::nullopt));
  EXPECT_FALSE(session(QStringLiteral("t1")));
  EXPECT_EQ(kitchenJobs(), 2u) << "the ticket and the cancellation slip";
  warmedUp.complete();
  ASSERT_EVENTUALLY(*sent);
  ASSERT_EQ(tickets().size(), 1u);
  EXPECT_EQ(tickets()[0].status, kKotCancelled);
}

}  // namespace
}  // namespace morvado::testing
