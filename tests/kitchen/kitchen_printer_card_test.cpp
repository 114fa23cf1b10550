/*
 * Works the settings card for the kitchen printer as an owner would and checks what it shows, what
 * it stores and what a later KOT makes of it. Network printers are local listeners that answer
 * status, stay silent or do not read at all, and system printers are a fake list of queues.
 * Choices go from the card to the preferences, which the card's test button and the table
 * service's real KOTs then follow. Storing, searching and printing finish after the click that
 * starts them, so the tests wait for their results.
 */
#include "core/utils/run_task.h"
#include "features/billing/data/cart_lines.h"
#include "features/hardware/data/esc_pos_status.h"
#include "features/hardware/data/network_printer.h"
#include "features/hardware/data/printer_queue_client.h"
#include "features/kitchen/data/kitchen_printer_settings.h"
#include "features/kitchen/data/table_service.h"
#include "features/kitchen/presentation/kitchen_printer_card.h"
#include "hardware/fake_printer_queues.h"
#include "settings/settings_screen_fixture.h"
#include "settings/stored_preferences.h"
#include "support/raw_printer_listener.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace morvado::testing {
namespace {

using namespace std::chrono_literals;

// Where a person clicks a choice: on its circle, at the start of the row.
void choose(QRadioButton* option) { QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(8, option->height() / 2)); }

class KitchenPrinterCardTest : public ::testing::Test {
 protected:
  // Queues come from the fake, so no system printer is touched. The network limits are cut to 2 s
  // each, which bounds how long a test waits on a printer that does not answer.
  KitchenPrinterCardTest()
      : fixture({printerQueueClientProvider.overrideWithValue(std::static_pointer_cast<PrinterQueueClient>(queues)),
                 networkPrinterSenderProvider.overrideWithValue(std::make_shared<NetworkPrinterSender>(
                     NetworkPrinterLimits{.connect = 2s, .write = 2s, .status = 2s}))}) {}
  // The preferences are written before the card is made, so that it loads these values and not the
  // defaults.
  KitchenPrinterCard* showCard(const QByteArray& stored) {
    writePreferencesFile(fixture.folder, stored);
    return fixture.show(new KitchenPrinterCard(fixture.container));
  }

  // A KOT as the cashier would be told of it.
  std::string printKot() {
    // Turns the outcome into one line that can be compared. A ticket that was not confirmed still
    // has its number, carried by the exception. Other failures are not caught here and fail the
    // test.
    try {
      const std::int64_t kot = runTaskToCompletion(
          fixture.container.read(tableServiceProvider)
              ->printKot({{.item = customCartItem(-1, QStringLiteral("Dosa"), 60), .quantity = 1}}, std::nullopt,
                         std::nullopt));
      return "KOT #" + std::to_string(kot) + " printed";
    } catch (const KotNotConfirmed& unsure) {
      return "KOT #" + std::to_string(unsure.kotNo()) + " not confirmed: " + unsure.what();
    }
  }
  // Both a printer that reads but stays silent and one that does not read lead to this same text,
  // because from the register's side they look alike.
  static QString notConfirmedTest(const QString& address) {
    return QStringLiteral("Test KOT not confirmed: the printer at %1 took it but does not answer status. Check that "
                          "the slip came out.")
        .arg(address);
  }

  // Declared before the fixture because members are built in this order and the fixture's
  // overrides take this pointer. The other way round they would read it before it was set.
  std::shared_ptr<FakePrinterQueues> queues = std::make_shared<FakePrinterQueues>(QStringList{"Counter", "Kitchen"});
  SettingsScreenFixture fixture;
};

// The test of a network printer also asks whether it answers status. One that
// answers confirms every KOT. One that does not took the slip, which is no
// proof it printed: the card asks, and only once the owner says the slip came
// out is the printer trusted by the bytes it takes, and the card says so.
TEST_F(KitchenPrinterCardTest, ANetworkPrinterIsTypedStoredTrimmedAndItsTestSaysWhetherItAnswersStatus) {
  // Without answersStatus the listener takes the bytes and says nothing back.
  RawPrinterListener silent;
  KitchenPrinterCard* card = showCard(R"({"print_mode": "raw"})");
  ASSERT_EVENTUALLY_EQ(card->destinationText(), QStringLiteral("Where KOTs print: Bill printer"));

  choose(card->option(KitchenPrinterMode::network));
  ASSERT_EVENTUALLY(card->addressField()->isVisible());
  const QString address = QStringLiteral("127.0.0.1:%1").arg(silent.port());
  // The spaces around the address are typed on purpose: the stored value and the destination line
  // lose them, while the field keeps the text as typed. Writing the trimmed value back would
  // disturb someone still typing.
  QTest::keyClicks(card->addressField(), QStringLiteral(" ") + address + QStringLiteral(" "));
  ASSERT_EVENTUALLY(preferencesFileJson(fixture.folder).value("kitchen_printer_host", "") == address.toStdString());
  EXPECT_EQ(preferencesFileJson(fixture.folder).value("kitchen_printer_mode", ""), "network");
  EXPECT_EQ(card->destinationText(), QStringLiteral("Where KOTs print: ") + address);
  EXPECT_EQ(card->addressField()->text(), QStringLiteral(" ") + address + QStringLiteral(" ")) << "as typed";
  EXPECT_EQ(card->statusNote(), QString()) << "not tested yet";
  EXPECT_FALSE(card->slipCameOutButton()->isVisible());

  QTest::mouseClick(card->testButton(), Qt::LeftButton);
  // Checked right after the click, without waiting, because the button has to be off from the
  // moment printing starts.
  EXPECT_FALSE(card->testButton()->isEnabled()) << "a second press while it prints does nothing";
  ASSERT_EVENTUALLY_EQ(fixture.snackBarText(), notConfirmedTest(address));
  ASSERT_EVENTUALLY_EQ(silent.jobs().size(), 1u);
  const QByteArray received = silent.jobs()[0];
  EXPECT_TRUE(received.contains("TEST KOT") && received.contains("Table: Test") && received.contains("Test item"));
  EXPECT_FALSE(received.contains("KOT #:")) << "a test KOT has no number";
  EXPECT_TRUE(card->testButton()->isEnabled());
  EXPECT_EQ(card->statusNote(), QString()) << "not trusted on its silence";
  // Silence by itself stores nothing. The address is saved as that of a silent printer after the
  // owner's press below.
  EXPECT_EQ(preferencesFileJson(fixture.folder).value("kitchen_printer_silent_host", ""), "");

  // The owner saw the slip: from now on its tickets are taken by the bytes, without asking it.
  ASSERT_TRUE(card->slipCameOutButton()->isVisible());
  QTest::mouseClick(card->slipCameOutButton(), Qt::LeftButton);
  EXPECT_FALSE(card->slipCameOutButton()->isVisible());
  ASSERT_EVENTUALLY_EQ(card->statusNote(), QStringLiteral("This printer does not answer status: a KOT counts as "
                                                          "printed once the printer has taken every byte."));
  ASSERT_EVENTUALLY(preferencesFileJson(fixture.folder).value("kitchen_printer_silent_host", "") ==
                    address.toStdString());
  // The same printer now gives a printed KOT where it would have been reported as not confirmed,
  // since its stored address matches the silent one. It gets number 1 because the test slip used
  // none.
  EXPECT_EQ(printKot(), "KOT #1 printed");
  ASSERT_EVENTUALLY_EQ(silent.jobs().size(), 2u);
  // The job does not end in a status request, so the register is not waiting for a reply that will
  // not come.
  EXPECT_FALSE(silent.jobs()[1].endsWith(escPosStatusRequest()));

  // Another printer, one that answers: the test says so and the note goes.
  RawPrinterListener answering({.answersStatus = true});
  const QString other = QStringLiteral("127.0.0.1:%1").arg(answering.port());
  // The second listener has another port and so another address. The trust belongs to the first
  // address, so the note goes as soon as the new one is typed, before any test is run.
  card->addressField()->clear();
  QTest::keyClicks(card->addressField(), other);
  ASSERT_EVENTUALLY_EQ(card->statusNote(), QString());
  QTest::mouseClick(card->testButton(), Qt::LeftButton);
  ASSERT_EVENTUALLY_EQ(fixture.snackBarText(), QStringLiteral("Test KOT sent to ") + other +
                                                   QStringLiteral(" — the printer confirms each KOT it prints"));
  EXPECT_FALSE(card->slipCameOutButton()->isVisible());
}

// A printer that takes the connection and never reads takes a slip this small
// all the same. Its test is not called printed, nothing marks the printer as
// one that never answers, and its KOTs are still not counted as printed.
TEST_F(KitchenPrinterCardTest, APrinterThatTakesTheTestSlipAndNeverReadsIsNotTrusted) {
  // The slip is small enough for the connection's buffers to hold, so the sending side sees every
  // byte accepted although the printer read none. That is why accepted bytes alone cannot count as
  // proof.
  RawPrinterListener stuck({.reading = PrinterReading::never});
  const QString address = QStringLiteral("127.0.0.1:%1").arg(stuck.port());
  KitchenPrinterCard* card = showCard(QStringLiteral(R"({"print_mode": "raw", "kitchen_printer_mode": "network",
                                                         "kitchen_printer_host": "%1"})")
                                          .arg(address)
                                          .toUtf8());
  ASSERT_EVENTUALLY_EQ(card->addressField()->text(), address);
  QTest::mouseClick(card->testButton(), Qt::LeftButton);
  ASSERT_EVENTUALLY_EQ(fixture.snackBarText(), notConfirmedTest(address));
  // The owner is offered the button but does not press it here, so the checks below see a printer
  // without trust.
  EXPECT_TRUE(card->slipCameOutButton()->isVisible());
  EXPECT_EQ(card->statusNote(), QString());
  EXPECT_FALSE(kitchenPrinterIsSilent(fixture.container));
  // Searching backwards from position 0 can match at the start alone, so this compares the
  // beginning of the message and leaves its ending open.
  EXPECT_EQ(printKot().rfind("KOT #1 not confirmed: Kitchen printer at " + address.toStdString() +
                                 " took the ticket but did not confirm it printed",
                             0),
            0u);
}

TEST_F(KitchenPrinterCardTest, TheStoredChoiceShowsAndEveryFailureIsToldWithItsReason) {
  // The stored queue "Bar" is not among the fake's two, Counter and Kitchen. The list has no entry
  // to select, so its index is -1 and the name appears as placeholder text instead of being lost.
  KitchenPrinterCard* card =
      showCard(R"({"print_mode": "raw", "kitchen_printer_mode": "system", "kitchen_printer_name": "Bar"})");
  ASSERT_EVENTUALLY(card->option(KitchenPrinterMode::system)->isChecked());
  EXPECT_EQ(card->destinationText(), QStringLiteral("Where KOTs print: Bar"));
  EXPECT_EQ(card->queueList()->currentIndex(), -1);
  EXPECT_EQ(card->queueList()->placeholderText(), QStringLiteral("Bar")) << "a saved queue not found yet";

  QTest::mouseClick(card->findPrintersButton(), Qt::LeftButton);
  ASSERT_EVENTUALLY(!card->searching() && card->queueList()->count() == 2);
  card->queueList()->setCurrentIndex(1);
  // Qt sends textActivated when a person picks an entry, not when code sets the index, so the test
  // sends it itself. Without it the card would not hear of the choice.
  emit card->queueList()->textActivated(QStringLiteral("Kitchen"));
  ASSERT_EVENTUALLY_EQ(card->destinationText(), QStringLiteral("Where KOTs print: Kitchen"));
  QTest::mouseClick(card->testButton(), Qt::LeftButton);
  ASSERT_EVENTUALLY_EQ(fixture.snackBarText(), QStringLiteral("Test KOT sent to Kitchen"));
  ASSERT_EQ(queues->sent.size(), 1u);
  EXPECT_EQ(queues->sent[0].first, QStringLiteral("Kitchen"));

  // Choosing the queue mode again after a search finds nothing new to look for.
  const int searches = card->searchesStarted();
  choose(card->option(KitchenPrinterMode::system));
  EXPECT_EQ(card->searchesStarted(), searches);

  struct FailureCase {
    KitchenPrinterMode mode;
    const char* message;
  };
  // Three modes in which nothing can be sent: network with no address stored, the bill printer
  // with none connected, and display only, which is no failure and is worded differently.
  for (const FailureCase& c :
       {FailureCase{KitchenPrinterMode::network, "Test KOT failed: Enter the kitchen printer IP, e.g. 192.168.1.50"},
        FailureCase{KitchenPrinterMode::same, "Test KOT failed: No printer connected. Connect a printer in Settings."},
        FailureCase{KitchenPrinterMode::none, "Kitchen display only — nothing to print"}}) {
    choose(card->option(c.mode));
    // The test button follows the stored mode, so the choice has to arrive there before the click.
    // Otherwise the message could belong to the mode before.
    ASSERT_EVENTUALLY(fixture.container.read(kitchenPrinterModeProvider) == c.mode);
    QTest::mouseClick(card->testButton(), Qt::LeftButton);
    ASSERT_EVENTUALLY_EQ(fixture.snackBarText(), QString::fromUtf8(c.message));
  }
  // Still the one job from the Kitchen queue: none of the three modes fell back to it.
  EXPECT_EQ(queues->sent.size(), 1u);
}

TEST_F(KitchenPrinterCardTest, AStoredAddressFillsTheFieldOnceAndChoosingTheQueueModeSearchesOnce) {
  KitchenPrinterCard* card =
      showCard(R"({"kitchen_printer_mode": "network", "kitchen_printer_host": "192.168.1.50:9101"})");
  ASSERT_EVENTUALLY_EQ(card->addressField()->text(), QStringLiteral("192.168.1.50:9101"));
  // The stored address changes while the person types. The field must not be filled from it a
  // second time, or the text would be overwritten under the cursor.
  card->addressField()->clear();
  QTest::keyClicks(card->addressField(), QStringLiteral("10.0.0.9"));
  ASSERT_EVENTUALLY(fixture.container.read(kitchenPrinterAddressProvider) == QStringLiteral("10.0.0.9"));
  EXPECT_EQ(card->addressField()->text(), QStringLiteral("10.0.0.9"));

  // Network mode has no use for queues, so showing the card starts no search. Choosing the queue
  // mode starts one at once, and its two results arrive later.
  EXPECT_EQ(card->searchesStarted(), 0);
  choose(card->option(KitchenPrinterMode::system));
  EXPECT_EQ(card->searchesStarted(), 1);
  ASSERT_EVENTUALLY(card->queueList()->count() == 2);
  // No queue name is stored here, so the placeholder is a prompt, not a saved name.
  EXPECT_EQ(card->queueList()->placeholderText(), QStringLiteral("Choose the kitchen printer"));
}

}  // namespace
}  // namespace morvado::testing
