/*
 * Sends kitchen tickets over real loopback sockets and checks how each outcome is stored and
 * reported. A printer that answers the status question makes the ticket open, one that cannot be
 * reached leaves no ticket behind, and one that takes the bytes without answering leaves it
 * unconfirmed. Unconfirmed tickets are then settled by a retry or by marking them as sent. The
 * fixture sets short network limits and switches the kitchen to network mode, and each test
 * chooses its printer by port before it prints.
 */
#include "core/database/app_database.h"
#include "core/providers/core_providers.h"
#include "core/utils/run_task.h"
#include "features/hardware/data/esc_pos_status.h"
#include "features/hardware/data/network_printer.h"
#include "features/hardware/data/raw_kot_text.h"
#include "features/kitchen/data/kitchen_printer_settings.h"
#include "features/kitchen/data/kitchen_service.h"
#include "features/kitchen/data/table_service.h"
#include "features/settings/data/shop_profile_notifier.h"
#include "support/fake_clock.h"
#include "support/raw_printer_listener.h"
#include "support/temp_app_folder.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace morvado::testing {
namespace {

using namespace std::chrono_literals;

// A printer that never answers: its one-place queue of connections is taken, so a
// new connection gets no reply at all (loopback drops it rather than refusing).
class SilentKitchenPrinter {
 public:
  // The order of calls matters: binding with port 0 lets the system choose a free port,
  // getsockname reads it back, and the filler can connect only once the listener is listening. The
  // filler's connection is never accepted, so it keeps the queue's one place for as long as this
  // object lives.
  SilentKitchenPrinter() : listener_(::socket(AF_INET, SOCK_STREAM, 0)), filler_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::listen(listener_, 0);
    socklen_t length = sizeof(address);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    // The port comes back in network byte order and has to be converted before it can be put in an
    // address.
    port_ = ntohs(address.sin_port);
    ::connect(filler_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  }
  ~SilentKitchenPrinter() {
    ::close(filler_);
    ::close(listener_);
  }
  quint16 port() const { return port_; }

 private:
  int listener_;
  int filler_;
  quint16 port_ = 0;
};

class NetworkKitchenPrinterTest : public ::testing::Test {
 protected:
  NetworkKitchenPrinterTest() {
    std::vector<ProviderOverride> overrides = folder.overrides();
    overrides.push_back(clockProvider.overrideWithValue(clock));
    // The status limit of 300 ms is the "0.3 s" that the unconfirmed message quotes below.
    // Connecting and writing get 1.5 s each, so a silent printer fails quickly enough for a test.
    overrides.push_back(networkPrinterSenderProvider.overrideWithValue(std::make_shared<NetworkPrinterSender>(
        NetworkPrinterLimits{.connect = 1500ms, .write = 1500ms, .status = 300ms})));
    container = std::make_unique<ProviderContainer>(std::move(overrides));
    // Preferences are loaded before the settings below are written.
    runTaskToCompletion(container->read(preferencesProvider)->load());
    runTaskToCompletion(container->read(preferencesProvider)->setString(QStringLiteral("print_mode"), "raw"));
    runTaskToCompletion(container->notifier(kitchenPrinterModeProvider)->setMode(KitchenPrinterMode::network));
  }
  void useAddress(quint16 port) {
    runTaskToCompletion(container->notifier(kitchenPrinterAddressProvider)->set(QStringLiteral("127.0.0.1:%1").arg(port)));
  }
  // Sorted by id, so an index follows the order in which the tickets were created.
  std::vector<KotTicket> tickets() {
    auto db = container->read(appDatabaseProvider);
    return runTaskToCompletion(db->select(db->kotTickets()).orderBy({db->kotTickets().id.asc()}).get());
  }
  std::shared_ptr<TableService> tableService() { return container->read(tableServiceProvider); }
  // The KOT's failure as the cashier is told it, "printed" when there was none.
  std::string printKot(const std::vector<CartItem>& lines) {
    // KotNotConfirmed is caught first because it carries the ticket number that the prefix needs;
    // other failures give only their text.
    try {
      runTaskToCompletion(tableService()->printKot(lines, OrderType::dineIn, std::nullopt,
                                                   {.tableId = "t1", .tableLabel = "Table 1"}));
    } catch (const KotNotConfirmed& unsure) {
      return QStringLiteral("KOT #%1 not confirmed: ").arg(unsure.kotNo()).toStdString() + unsure.what();
    } catch (const std::exception& error) {
      return error.what();
    }
    return "printed";
  }

  // Members are destroyed in reverse order, so the container goes before the clock and the folder
  // it was built on.
  TempAppFolder folder;
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  std::unique_ptr<ProviderContainer> container;
  // One quantity is fractional and one name is long, so the slip comparison covers more than short
  // names and whole numbers.
  const std::vector<CartItem> order{
      {.item = Item{.id = 3, .name = QStringLiteral("Masala Dosa"), .price = 120}, .quantity = 2},
      {.item = Item{.id = 4, .name = QStringLiteral("Filter Coffee with extra milk and less sugar"), .price = 40},
       .quantity = 1.5}};
};

TEST_F(NetworkKitchenPrinterTest, AKotArrivesWithTheExactBytesOfTheSlip) {
  RawPrinterListener printer({.answersStatus = true});
  useAddress(printer.port());
  const std::int64_t kot = runTaskToCompletion(container->read(tableServiceProvider)
                                                   ->printKot(order, OrderType::dineIn, QStringLiteral("Asha"),
                                                              {.tableId = "t1", .tableLabel = "Table 1 + Table 4"}));
  EXPECT_EQ(kot, 1);
  ASSERT_EVENTUALLY_EQ(printer.jobs().size(), 1u);
  // The expected slip comes from formatKot itself, so this checks the fields passed to it and the
  // bytes on the wire, not the layout. It uses the clock the service was given, which keeps a time
  // on the slip from differing.
  const QByteArray expected =
      formatKot(true, {"KOT #: 1", "Table: Table 1 + Table 4", "Type: Dine-in", "By: Asha"},
                {{"Masala Dosa", 2}, {"Filter Coffee with extra milk and less sugar", 1.5}}, 80,
                container->read(shopProfileProvider), QStringLiteral("KITCHEN ORDER"), clock->now());
  // The slip, then the question whether it printed, which the printer answered.
  EXPECT_EQ(printer.jobs().front(), expected + escPosStatusRequest());
  ASSERT_EQ(tickets().size(), 1u);
  EXPECT_EQ(tickets()[0].status, QStringLiteral("open"));
}

TEST_F(NetworkKitchenPrinterTest, APrinterThatDoesNotAnswerFailsAtItsLimitAndTheKotIsNeverCountedAsSent) {
  SilentKitchenPrinter printer;
  useAddress(printer.port());
  std::optional<std::string> failure;
  // Spawned and not awaited, so that the test can look at the ticket while the connection attempt
  // is still pending.
  spawn([](std::shared_ptr<TableService> service, std::vector<CartItem> lines,
           std::optional<std::string>* out) -> Task<void> {
    try {
      co_await service->printKot(lines, std::nullopt, std::nullopt, {.tableId = "t1", .tableLabel = "Table 1"});
      *out = "printed";
    } catch (const std::exception& error) {
      *out = error.what();
    }
  }(container->read(tableServiceProvider), order, &failure));

  // While it waits for the printer, the ticket holds its number but reaches neither the kitchen nor the table.
  ASSERT_EVENTUALLY_EQ(tickets().size(), 1u);
  EXPECT_EQ(tickets()[0].status, QStringLiteral("printing"));
  EXPECT_TRUE(runTaskToCompletion(container->read(kitchenServiceProvider)->open()).empty());

  // The connect limit is 1.5 s; the 20 s here only stops a hanging test.
  ASSERT_TRUE(waitUntil([&] { return failure.has_value(); }, 20000));
  // Searching with rfind from position 0 finds the text only at the very start. The reason in the
  // brackets is left open because it is not part of what is checked.
  EXPECT_EQ(failure->rfind(QStringLiteral("Kitchen printer at 127.0.0.1:%1 is not reachable (").arg(printer.port())
                               .toStdString(),
                           0),
            0u)
      << *failure;
  // No connection was made, so nothing can have printed and the ticket is removed, unlike one
  // whose bytes the printer took.
  EXPECT_TRUE(tickets().empty());
}

// The printer's network card takes a small ticket at once, whether or not the
// printer reads: only its status answer says it printed. Until then the ticket
// keeps its number as unconfirmed, and a person has it printed again or says
// the kitchen has it.
TEST_F(NetworkKitchenPrinterTest, ATicketThePrinterTookButNeverReadIsUnconfirmedUntilRetriedOrMarkedSent) {
  // The system accepts the connection and buffers the small slip on the printer's behalf, so
  // connecting and writing both succeed and only the status answer is missing.
  RawPrinterListener neverReads({.reading = PrinterReading::never});
  useAddress(neverReads.port());
  const std::string where = QStringLiteral("127.0.0.1:%1").arg(neverReads.port()).toStdString();
  EXPECT_EQ(printKot(order), "KOT #1 not confirmed: Kitchen printer at " + where +
                                 " took the ticket but did not confirm it printed (no status answer within 0.3 s).");
  ASSERT_EQ(tickets().size(), 1u);
  EXPECT_EQ(tickets()[0].kotNo, 1);
  EXPECT_EQ(tickets()[0].status, QStringLiteral("unconfirmed"));

  // The kitchen's printer is back: "Retry" prints the same ticket, under its number, once.
  RawPrinterListener answering({.answersStatus = true});
  useAddress(answering.port());
  // The retry goes to the address set now, not the one the ticket was first sent to.
  runTaskToCompletion(tableService()->retryKot(tickets()[0].id, std::nullopt));
  ASSERT_EVENTUALLY_EQ(answering.jobs().size(), 1u);
  EXPECT_TRUE(answering.jobs()[0].contains("KOT #: 1"));
  EXPECT_TRUE(answering.jobs()[0].contains("KITCHEN ORDER"));
  EXPECT_EQ(tickets()[0].status, QStringLiteral("open"));
  // The ticket is open by now, so this second retry must end without a connection, and the count
  // stays at 1.
  runTaskToCompletion(tableService()->retryKot(tickets()[0].id, std::nullopt));
  EXPECT_EQ(answering.connections(), 1) << "a ticket printed is not printed again";

  useAddress(neverReads.port());
  // Ticket 1 is still stored, so the new one gets number 2 and sits at index 1.
  EXPECT_EQ(printKot(order).rfind("KOT #2 not confirmed: ", 0), 0u);
  // Marking opens the ticket on a person's word, while the address still points at the printer
  // that never answers.
  runTaskToCompletion(tableService()->markKotSent(tickets()[1].id));
  EXPECT_EQ(tickets()[1].status, QStringLiteral("open"));
  EXPECT_EQ(answering.connections(), 1);
}

}  // namespace
}  // namespace morvado::testing
