/*
 * Checks how BluetoothPrinter turns a job into writes: chunk sizes and pauses, the choice of
 * characteristic and write mode, retries after errors, shared discovery and the offline case. The
 * fake transport records each successful write with its time and counts the discoveries. Most
 * sends go through runWithClock, which moves the fake clock until the task ends, so pauses can be
 * checked to the millisecond. The printer keeps the characteristic it found, so a test that
 * changes the services must clear that cache before it sends again.
 */
#include "core/providers/provider_container.h"
#include "core/utils/run_task.h"
#include "features/hardware/data/bluetooth_printer.h"
#include "hardware/fake_ble_transport.h"
#include "support/fake_clock.h"
#include "support/temp_app_folder.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

namespace morvado::testing {
namespace {

using namespace std::chrono_literals;


BleService serviceWith(std::vector<BleCharacteristic> characteristics) {
  return {"000018f0-0000-1000-8000-00805f9b34fb", std::move(characteristics)};
}

class BluetoothPrinterTest : public ::testing::Test {
 protected:
  BluetoothPrinterTest() {
    // The first characteristic has neither write property, so the printer has to pass over it and
    // take the second.
    ble->services = {serviceWith({{"00002af0-0000-1000-8000-00805f9b34fb", false, false},
                                  {"00002af1-0000-1000-8000-00805f9b34fb", true, false}})};
    ProviderContainer container(folder.overrides());
    printer = std::make_shared<BluetoothPrinter>(ble, clock, container.read(preferencesProvider));
  }

  // Runs the task, moving the fake clock a millisecond at a time so its pauses pass.
  void runWithClock(Task<void> task) {
    bool done = false;
    std::exception_ptr failure;
    // The lambda takes what it needs as parameters, not captures. Parameters are kept in the
    // coroutine's frame, while captures would go with the temporary lambda as soon as this
    // statement ends.
    spawn([](Task<void> work, bool* finished, std::exception_ptr* error) -> Task<void> {
      try {
        co_await std::move(work);
      } catch (...) {
        *error = std::current_exception();
      }
      *finished = true;
    }(std::move(task), &done, &failure));
    // Steps of one millisecond keep the recorded write times exact. The limit of 100000 steps, or
    // 100 seconds of fake time, turns a task that never ends into a failed assertion instead of a
    // hang.
    for (int step = 0; !done && step < 100000; ++step) {
      clock->advance(1ms);
      QCoreApplication::processEvents();
    }
    ASSERT_TRUE(done);
    // Thrown again from here so that the tests can catch the task's error like that of a plain
    // call.
    if (failure) std::rethrow_exception(failure);
  }

  TempAppFolder folder;
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  std::shared_ptr<FakeBleTransport> ble = std::make_shared<FakeBleTransport>(clock);
  std::shared_ptr<BluetoothPrinter> printer;
};

struct ChunkCase {
  int bytes;
  int chunks;
  int firstChunk;
  int lastChunk;
  bool paced;
};

TEST_F(BluetoothPrinterTest, JobsGoInChunksOfTheirSizeWithPausesOnlyForLongOnes) {
  // Both sides of the size limit: 8000 bytes go as 8000 / 20 = 400 chunks without pauses, while
  // 8001 bytes go as 125 chunks of 64 and one of 1, which makes 126, with pauses.
  for (const ChunkCase& wanted : {ChunkCase{5, 1, 5, 5, false}, ChunkCase{8000, 400, 20, 20, false},
                                  ChunkCase{8001, 126, 64, 1, true}}) {
    SCOPED_TRACE(wanted.bytes);
    ble->writes.clear();
    QByteArray job(wanted.bytes, '\0');
    // The pattern repeats every 251 bytes, which fits neither chunk size, so neighbouring chunks
    // differ and a swap shows. With chunks of 64 the first bytes run 0, 64, 128, 192, then 256 %
    // 251 = 5.
    for (int i = 0; i < job.size(); ++i) job[i] = static_cast<char>(i % 251);
    const qint64 start = clock->nowMillis();
    runWithClock(printer->sendRawBytes(kPrinter, job));
    const qint64 end = clock->nowMillis();

    ASSERT_EQ(static_cast<int>(ble->writes.size()), wanted.chunks);
    QByteArray joined;
    for (const RecordedWrite& write : ble->writes) joined += write.bytes;
    EXPECT_EQ(joined, job) << "every byte once, in order";
    EXPECT_EQ(ble->writes.front().bytes.size(), wanted.firstChunk);
    EXPECT_EQ(ble->writes.back().bytes.size(), wanted.lastChunk);

    // Holds the number of writes made before each pause, seen as a write with a later time than
    // the one before it. A pause after every 12 of 126 chunks gives 12 to 120.
    std::vector<int> pausesAfter;
    for (size_t i = 1; i < ble->writes.size(); ++i) {
      if (ble->writes[i].atMillis > ble->writes[i - 1].atMillis) pausesAfter.push_back(static_cast<int>(i));
    }
    if (wanted.paced) {
      EXPECT_EQ(pausesAfter, (std::vector<int>{12, 24, 36, 48, 60, 72, 84, 96, 108, 120}));
      EXPECT_EQ(ble->writes[12].atMillis - ble->writes[11].atMillis, 2);
      EXPECT_GE(end - ble->writes.back().atMillis, 40) << "the pause after the last chunk";
    } else {
      EXPECT_TRUE(pausesAfter.empty());
      // One millisecond is allowed because runWithClock may move the clock once before it sees
      // that the task is done.
      EXPECT_LE(end - start, 1);
    }
  }
}

TEST_F(BluetoothPrinterTest, TheCharacteristicAndItsWriteModeComeFromTheServices) {
  struct Case {
    const char* what;
    std::vector<BleCharacteristic> characteristics;
    QString chosen;
    bool withoutResponse;
  };
  // The capitals in the first case matter: the characteristic must be recognised in either case,
  // yet be written to under the spelling the service gave. In the last case the fallback is listed
  // first and still loses to a writable one.
  const std::vector<Case> cases{
      {"2af1 without either write property is the fallback, written without response",
       {{"0000ff01-0000-1000-8000-00805f9b34fb", false, false}, {"00002AF1-0000-1000-8000-00805f9b34fb", false, false}},
       "00002AF1-0000-1000-8000-00805f9b34fb", true},
      {"both properties: without response", {{"c1", true, true}}, "c1", true},
      {"write with response only", {{"c2", true, false}}, "c2", false},
      {"the first writable one wins over a fallback", {{"bef8d6c9-9c21-4c9e-b632-bd58c1009f9f", false, false}, {"c3", false, true}},
       "c3", true},
  };
  for (const Case& wanted : cases) {
    SCOPED_TRACE(wanted.what);
    ble->services = {serviceWith(wanted.characteristics)};
    ble->writes.clear();
    // Without this the characteristic found for the previous case would be used again.
    printer->clearCharacteristicCache();
    runWithClock(printer->sendRawBytes(kPrinter, "\x1b\x70\x00\x19\xfa"));
    ASSERT_EQ(ble->writes.size(), 1u);
    EXPECT_EQ(ble->writes.front().characteristic, wanted.chosen);
    EXPECT_EQ(ble->writes.front().withoutResponse, wanted.withoutResponse);
  }

  // Has no write property and is not one of the known fallbacks, so nothing is left to choose.
  ble->services = {serviceWith({{"c4", false, false}})};
  printer->clearCharacteristicCache();
  try {
    runWithClock(printer->sendRawBytes(kPrinter, "x"));
    FAIL() << "wrote without a characteristic";
  } catch (const std::exception& error) {
    EXPECT_STREQ(error.what(), "No writable characteristic found on BLE device");
  }
}

TEST_F(BluetoothPrinterTest, TransientWriteErrorsAreRetriedTwiceAfterARediscovery) {
  // The fake fails one write attempt for each entry, in order, and records no write for it. Two
  // entries therefore leave the third attempt to succeed.
  ble->writeErrors = {"GATT error: Not Connected", "The parameter is incorrect."};
  const qint64 start = clock->nowMillis();
  runWithClock(printer->sendRawBytes(kPrinter, "abc"));
  ASSERT_EQ(ble->writes.size(), 1u);
  EXPECT_EQ(ble->writes.front().bytes, "abc");
  EXPECT_EQ(ble->writes.front().atMillis - start, 80 + 160) << "waits of 80 and 160 ms";
  EXPECT_EQ(ble->discoveries, 3) << "the cache is emptied before each retry";

  ble->writes.clear();
  // Three errors use up the first attempt and both retries, so the last error reaches the caller.
  ble->writeErrors = {"device not connected", "device not connected", "device not connected"};
  try {
    runWithClock(printer->sendRawBytes(kPrinter, "abc"));
    FAIL() << "a third failure was swallowed";
  } catch (const std::exception& error) {
    EXPECT_STREQ(error.what(), "device not connected");
  }
  EXPECT_TRUE(ble->writes.empty());

  ble->writeErrors = {"Write refused by the printer"};
  // The count must not move even for the first attempt, which uses the characteristic still cached
  // from the send before.
  const int discoveriesBefore = ble->discoveries;
  EXPECT_THROW(runWithClock(printer->sendRawBytes(kPrinter, "abc")), std::runtime_error);
  EXPECT_EQ(ble->discoveries, discoveriesBefore) << "a lasting error is not retried";
}

TEST_F(BluetoothPrinterTest, ConcurrentPrewarmsShareOneDiscovery) {
  ble->holdDiscovery = Completer<void>();
  // A second handle on the same completer. The hold can then be taken off the fake for later
  // discoveries while the one already waiting is still released through this handle.
  Completer<void> release = *ble->holdDiscovery;
  spawn(printer->prewarmForPrint(kPrinter));
  spawn(printer->prewarmForPrint(kPrinter));
  bool sent = false;
  spawn([](std::shared_ptr<BluetoothPrinter> p, bool* done) -> Task<void> {
    co_await p->sendRawBytes(kPrinter, "x");
    *done = true;
  }(printer, &sent));
  // Both prewarms and the send are under way by now, and they wait for the same held discovery.
  EXPECT_EQ(ble->discoveries, 1);
  ble->holdDiscovery.reset();
  release.complete();
  ASSERT_EVENTUALLY(sent);
  EXPECT_EQ(ble->discoveries, 1);
  EXPECT_EQ(ble->writes.size(), 1u);
}

// The printer is never marked as connected in this file. The raw sends above go through all the
// same, so it is printBill that waits for the connection and gives up before it looks at the
// services.
TEST_F(BluetoothPrinterTest, APrinterThatIsNotConnectedWithinTwoSecondsIsOffline) {
  Bill bill;
  bill.id = 3;
  try {
    runWithClock(printer->printBill(kPrinter, bill, {}, ShopProfile{}, {}, QString("$"), {}, {}));
    FAIL() << "printed to an offline printer";
  } catch (const std::exception& error) {
    EXPECT_STREQ(error.what(), "Printer is offline. Please reconnect and try again.");
  }
  EXPECT_TRUE(ble->writes.empty());
  EXPECT_EQ(ble->discoveries, 0);
}

}  // namespace
}  // namespace morvado::testing
