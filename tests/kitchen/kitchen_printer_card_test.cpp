#include "features/hardware/data/printer_queue_client.h"
#include "features/kitchen/data/kitchen_printer_settings.h"
#include "features/kitchen/presentation/kitchen_printer_card.h"
#include "hardware/fake_printer_queues.h"
#include "settings/settings_screen_fixture.h"
#include "settings/stored_preferences.h"

#include <QComboBox>
#include <QHostAddress>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace morvado::testing {
namespace {

// Where a person clicks a choice: on its circle, at the start of the row.
void choose(QRadioButton* option) { QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(8, option->height() / 2)); }

class KitchenPrinterCardTest : public ::testing::Test {
 protected:
  KitchenPrinterCardTest()
      : fixture({printerQueueClientProvider.overrideWithValue(std::static_pointer_cast<PrinterQueueClient>(queues))}) {}
  KitchenPrinterCard* showCard(const QByteArray& stored) {
    writePreferencesFile(fixture.folder, stored);
    return fixture.show(new KitchenPrinterCard(fixture.container));
  }

  std::shared_ptr<FakePrinterQueues> queues = std::make_shared<FakePrinterQueues>(QStringList{"Counter", "Kitchen"});
  SettingsScreenFixture fixture;
};

TEST_F(KitchenPrinterCardTest, ANetworkPrinterIsTypedStoredTrimmedAndGetsTheTestKot) {
  QTcpServer printer;
  ASSERT_TRUE(printer.listen(QHostAddress::LocalHost));
  QByteArray received;
  QObject::connect(&printer, &QTcpServer::newConnection, &printer, [&] {
    QTcpSocket* socket = printer.nextPendingConnection();
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [&received, socket] { received += socket->readAll(); });
  });
  KitchenPrinterCard* card = showCard(R"({"print_mode": "raw"})");
  ASSERT_EVENTUALLY_EQ(card->destinationText(), QStringLiteral("Where KOTs print: Bill printer"));

  choose(card->option(KitchenPrinterMode::network));
  ASSERT_EVENTUALLY(card->addressField()->isVisible());
  const QString address = QStringLiteral("127.0.0.1:%1").arg(printer.serverPort());
  QTest::keyClicks(card->addressField(), QStringLiteral(" ") + address + QStringLiteral(" "));
  ASSERT_EVENTUALLY(preferencesFileJson(fixture.folder).value("kitchen_printer_host", "") == address.toStdString());
  EXPECT_EQ(preferencesFileJson(fixture.folder).value("kitchen_printer_mode", ""), "network");
  EXPECT_EQ(card->destinationText(), QStringLiteral("Where KOTs print: ") + address);
  EXPECT_EQ(card->addressField()->text(), QStringLiteral(" ") + address + QStringLiteral(" ")) << "as typed";

  QTest::mouseClick(card->testButton(), Qt::LeftButton);
  EXPECT_FALSE(card->testButton()->isEnabled()) << "a second press while it prints does nothing";
  ASSERT_EVENTUALLY_EQ(fixture.snackBarText(), QStringLiteral("Test KOT sent to ") + address);
  ASSERT_EVENTUALLY(received.contains("TEST KOT") && received.contains("Table: Test"));
  EXPECT_TRUE(received.contains("Test item"));
  EXPECT_FALSE(received.contains("KOT #:")) << "a test KOT has no number";
  EXPECT_TRUE(card->testButton()->isEnabled());
}

TEST_F(KitchenPrinterCardTest, TheStoredChoiceShowsAndEveryFailureIsToldWithItsReason) {
  KitchenPrinterCard* card =
      showCard(R"({"print_mode": "raw", "kitchen_printer_mode": "system", "kitchen_printer_name": "Bar"})");
  ASSERT_EVENTUALLY(card->option(KitchenPrinterMode::system)->isChecked());
  EXPECT_EQ(card->destinationText(), QStringLiteral("Where KOTs print: Bar"));
  EXPECT_EQ(card->queueList()->currentIndex(), -1);
  EXPECT_EQ(card->queueList()->placeholderText(), QStringLiteral("Bar")) << "a saved queue not found yet";

  QTest::mouseClick(card->findPrintersButton(), Qt::LeftButton);
  ASSERT_EVENTUALLY(!card->searching() && card->queueList()->count() == 2);
  card->queueList()->setCurrentIndex(1);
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
  for (const FailureCase& c :
       {FailureCase{KitchenPrinterMode::network, "Test KOT failed: Enter the kitchen printer IP, e.g. 192.168.1.50"},
        FailureCase{KitchenPrinterMode::same, "Test KOT failed: No printer connected. Connect a printer in Settings."},
        FailureCase{KitchenPrinterMode::none, "Kitchen display only — nothing to print"}}) {
    choose(card->option(c.mode));
    ASSERT_EVENTUALLY(fixture.container.read(kitchenPrinterModeProvider) == c.mode);
    QTest::mouseClick(card->testButton(), Qt::LeftButton);
    ASSERT_EVENTUALLY_EQ(fixture.snackBarText(), QString::fromUtf8(c.message));
  }
  EXPECT_EQ(queues->sent.size(), 1u);
}

TEST_F(KitchenPrinterCardTest, AStoredAddressFillsTheFieldOnceAndChoosingTheQueueModeSearchesOnce) {
  KitchenPrinterCard* card =
      showCard(R"({"kitchen_printer_mode": "network", "kitchen_printer_host": "192.168.1.50:9101"})");
  ASSERT_EVENTUALLY_EQ(card->addressField()->text(), QStringLiteral("192.168.1.50:9101"));
  card->addressField()->clear();
  QTest::keyClicks(card->addressField(), QStringLiteral("10.0.0.9"));
  ASSERT_EVENTUALLY(fixture.container.read(kitchenPrinterAddressProvider) == QStringLiteral("10.0.0.9"));
  EXPECT_EQ(card->addressField()->text(), QStringLiteral("10.0.0.9"));

  EXPECT_EQ(card->searchesStarted(), 0);
  choose(card->option(KitchenPrinterMode::system));
  EXPECT_EQ(card->searchesStarted(), 1);
  ASSERT_EVENTUALLY(card->queueList()->count() == 2);
  EXPECT_EQ(card->queueList()->placeholderText(), QStringLiteral("Choose the kitchen printer"));
}

}  // namespace
}  // namespace morvado::testing
