// Staff PINs from the shop's Wi-Fi and at the counter, in the register's own
// window at a shop's screen size: a phone guessing PINs over HTTP on 127.0.0.1
// holds up neither the cashier's PIN typed on the lock pad nor another phone,
// and the counter's wrong PINs hold up no phone.
#include "features/staff/data/staff_repository.h"
#include "features/staff/data/staff_settings.h"
#include "features/staff/presentation/staff_lock_gate.h"
#include "features/staff/presentation/staff_pin_pad.h"
#include "features/waiter/data/waiter_server_notifier.h"
#include "support/await_task.h"
#include "support/real_window.h"
#include "support/wait_until.h"
#include "waiter/http_test_client.h"

#include <gtest/gtest.h>

#include <chrono>

namespace morvado::testing {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

// Phones reach the server over real HTTP while the cashier's digits go in through the window. Both
// end at the same container, so the staff added and the clock moved in a test hold for either
// side.
class PinsInTheWindow : public ::testing::Test {
 protected:
  // Port 0 lets the system choose a free port, so a register already running on the machine is not
  // in the way. The real port is known only after start().
  PinsInTheWindow()
      : window({1366, 768}, kPastFirstRun,
               {waiterServerBindingProvider.overrideWithValue(WaiterServerBinding{
                   .address = QHostAddress(QHostAddress::LocalHost), .httpPort = 0, .discoveryPort = 0})}) {}

  std::shared_ptr<WaiterServerNotifier> server() { return window.container().notifier(waiterServerProvider); }
  // Needs a started server: before that there is no bound port and the request goes to port 0. The
  // token header is left out when empty, as a phone has none until it is paired, and `from` lets
  // one machine pose as several phones.
  HttpAnswer post(const QByteArray& path, const Json& body, const QString& token = {},
                  const QHostAddress& from = QHostAddress(QHostAddress::LocalHost)) {
    QList<QPair<QByteArray, QByteArray>> headers{{"content-type", "application/json"}};
    if (!token.isEmpty()) headers.append({"x-morvado-token", token.toUtf8()});
    return sendHttp(server()->boundPort().value_or(0), "POST", path, QByteArray::fromStdString(body.dump()), headers,
                    from);
  }
  // A phone paired from that address and allowed at the counter.
  QString phoneFrom(const QHostAddress& from) {
    const HttpAnswer paired =
        post("/api/pair", {{"code", server()->state().pairingCode.toStdString()}, {"device", "Phone"}}, {}, from);
    const QString token = QString::fromStdString(paired.json().value("token", std::string()));
    // back() is the phone just paired, so approval has to follow its own pairing at once and
    // relies on that pairing having worked.
    await(server()->approve(server()->state().devices.back().tokenHash));
    return token;
  }
  // Looked up afresh on each call, since the gate may show or remove the pad at any time. Null
  // means there is no pad.
  StaffPinPad* pad() { return window.root().findChild<StaffPinPad*>(); }

  RealWindow window;
};

TEST_F(PinsInTheWindow, APhonesWrongPinsNeverHoldUpThePinTypedAtTheCounterNorTheCountersAPhone) {
  ASSERT_TRUE(window.ready());
  await(server()->start());
  const QString guessing = phoneFrom(QHostAddress(QHostAddress::LocalHost));
  const QString honest = phoneFrom(QHostAddress(QStringLiteral("127.0.0.2")));
  await(window.container().read(staffRepositoryProvider)->add({.name = QStringLiteral("Asha"), .pin = QStringLiteral("4821")}));
  await(window.container().notifier(staffLoginEnabledProvider)->set(true));
  ASSERT_EVENTUALLY(pad() && pad()->isVisible());

  for (int guess = 0; guess < 6; ++guess) post("/api/login", {{"pin", "1111"}}, guessing);
  // The PIN is the right one this time: 429 instead of 200 shows that the hold wins over a correct
  // PIN.
  const HttpAnswer heldBack = post("/api/login", {{"pin", "4821"}}, guessing);
  EXPECT_EQ(heldBack.status, 429) << "the guessing phone is told to wait, not that a right PIN is wrong";
  EXPECT_TRUE(heldBack.body.contains("Too many wrong PINs. Try again in"));

  // Each wrong PIN has to be checked and cleared before the next is typed, or the digits of two
  // PINs would run together.
  for (const char* wrong : {"0000", "2222", "3333"}) {
    window.typeByHand(QString::fromLatin1(wrong));
    ASSERT_EVENTUALLY(!pad()->busy() && pad()->digits().isEmpty());
  }
  EXPECT_EQ(pad()->messageText(), QStringLiteral("Too many wrong PINs. Try again in 5 s.")) << "the counter's own count";
  // Sent while the counter's 5 second wait is still running, from the second phone's own address.
  EXPECT_EQ(post("/api/login", {{"pin", "4821"}}, honest, QHostAddress(QStringLiteral("127.0.0.2"))).status, 200)
      << "the counter holds up no phone";

  // Exactly the wait the message named, so the pad must take a PIN again at 5 s and not only after
  // it.
  window.clock().advance(5s);
  window.typeByHand(QStringLiteral("4821"));
  ASSERT_EVENTUALLY(!pad() || !pad()->isVisible()) << "the phone's guesses never reached the pad";
}

}  // namespace
}  // namespace morvado::testing
