// The waiter phone as a waiter uses it, on the real widgets against the real
// register on loopback (or a fake one where a failure must be staged): the
// connect screen's messages, approval and its denial, one sign-in at a time,
// the draft of an order, a retry with its order id, discarding, and the whole
// road from the connect screen to a KOT on the register.
#include "core/database/generated/kot_tickets_table.h"
#include "core/utils/json_text.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/apply_theme.h"
#include "core/widgets/snack_bar.h"
#include "features/waiter/data/waiter_mode.h"
#include "features/waiter/presentation/waiter_app.h"
#include "features/waiter/presentation/waiter_approval_screen.h"
#include "features/waiter/presentation/waiter_connect_screen.h"
#include "features/waiter/presentation/waiter_order_screen.h"
#include "features/waiter/presentation/waiter_phone_bar.h"
#include "features/waiter/presentation/waiter_phone_format.h"
#include "features/waiter/presentation/waiter_sign_in_screen.h"
#include "features/waiter/presentation/waiter_tables_screen.h"
#include "support/fake_http_server.h"
#include "waiter/waiter_phone_fixture.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

namespace morvado::testing {
namespace {

using Json = nlohmann::ordered_json;

// Compares the label exactly and skips buttons that are hidden within their window, so a button
// left in a closed part of the screen is not picked. Gives null when there is no match, and the
// callers hand the result straight to a click.
QPushButton* phoneButton(const QWidget* root, const QString& text) {
  for (QPushButton* button : root->findChildren<QPushButton*>()) {
    if (button->text() == text && button->isVisibleTo(root->window())) return button;
  }
  return nullptr;
}

// A dialog that exists but is hidden counts as absent. That lets the tests wait for a dialog to go
// by negating this call, without caring when the object itself is deleted.
QDialog* phoneDialog(const QWidget* root, const char* name) {
  QDialog* dialog = root->findChild<QDialog*>(QString::fromLatin1(name));
  return dialog && dialog->isVisible() ? dialog : nullptr;
}

// Triggers the action directly, without opening the menu. A label that matches no entry does
// nothing here, so it is the caller's next wait that fails.
void chooseMenuEntry(WaiterPhoneBar* bar, const QString& label) {
  for (QAction* action : bar->menu()->actions()) {
    if (action->text() == label) action->trigger();
  }
}

// The one that is shown: a closed one may wait for its deletion.
QWidget* shownChild(const QWidget* root, const char* name) {
  // Goes through the widgets of that name instead of taking the first, which could be the closed
  // one. isVisible() also needs the ancestors to be shown, so the host must be on screen before
  // this can find anything.
  for (QWidget* child : root->findChildren<QWidget*>(QString::fromLatin1(name))) {
    if (child->isVisible()) return child;
  }
  return nullptr;
}

// Empty while no messenger or no message is there, so it can be polled from the moment of a click
// until the expected text turns up.
QString snackText() {
  SnackBarMessenger* messenger = scaffoldMessengerKey();
  return messenger && messenger->current() ? messenger->current()->message() : QString();
}

// Screens become children of `host`, a member of this derived class. It is therefore destroyed,
// with the screens still on it, before the base fixture's own members, among them the container
// the screens were given.
class WaiterPhoneScreens : public WaiterPhoneTest {
 protected:
  WaiterPhoneScreens() {
    // Must happen before the first phone() call, which builds the container with whatever clock is
    // set by then. The constructor is early enough for all the tests here.
    phoneFakeClock = std::make_shared<FakeClock>();
    host.resize(390, 800);
  }
  // Fires the phone's timers due within `duration`, letting replies arrive between steps.
  void passPhoneTime(std::chrono::milliseconds duration) {
    // The clock moves in whole steps, so a duration that is no multiple of 100 ms is rounded up:
    // 250 ms passes 300 ms, 2100 ms passes 21 steps. One big jump would give the event loop no
    // turn between two timers.
    const auto step = std::chrono::milliseconds(100);
    for (auto passed = std::chrono::milliseconds(0); passed < duration; passed += step) {
      phoneFakeClock->advance(step);
      QCoreApplication::processEvents();
    }
  }
  // Hands the screen to the host, which then owns it. setParent() hides a widget, so the show()
  // after it is needed, and the size is set by hand because the host has no layout. An earlier
  // screen is not removed here.
  template <class Screen>
  Screen* showOnHost(Screen* screen) {
    screen->setParent(&host);
    screen->resize(host.size());
    host.show();
    screen->show();
    return screen;
  }
  // Tea has add-ons and 5% tax, so a tap on it opens the sheet; Coffee has neither, so a tap adds
  // it at once. The tests reach them by position, itemButtons()[0] for Tea and [1] for Coffee, so
  // keep this order.
  WaiterMenu teaMenu() {
    WaiterMenu menu;
    menu.categories = {{1, QStringLiteral("Drinks")}};
    menu.items = {{.id = 1, .name = QStringLiteral("Tea"), .price = 100, .categoryId = 1,
                   .modifiers = {{11, QStringLiteral("Ginger"), 20}, {12, QStringLiteral("Honey"), 0}}, .tax = 5},
                  {.id = 2, .name = QStringLiteral("Coffee"), .price = 40, .categoryId = 1}};
    menu.tables = {{.id = QStringLiteral("t1"), .name = QStringLiteral("Table 1")}};
    return menu;
  }
  // Installs the messenger on the host first, with the phone's clock, since snackText() reads what
  // that messenger shows. The token is made up and never paired, so the tests that send an order
  // through this helper point it at a FakeHttpServer; the others only work on the draft.
  WaiterOrderScreen* orderScreenOn(quint16 port) {
    SnackBarMessenger::install(&host, phoneClock());
    auto client = std::make_shared<WaiterClient>(
        WaiterConnection{.host = QStringLiteral("127.0.0.1"), .port = port, .token = QStringLiteral("tok")},
        phoneClock());
    const WaiterMenu menu = teaMenu();
    return showOnHost(new WaiterOrderScreen(phone(), client, menu, menu.tables[0], [this] { ++unpaired; }));
  }
  // Ticks the add-ons named, in that order, types the note and adds.
  void customizeTea(WaiterOrderScreen* screen, const QStringList& addOns, const QString& note, int plusPresses = 0) {
    screen->itemButtons()[0]->click();
    QWidget* sheet = shownChild(screen, "waiterCustomizeSheet");
    // A failed assertion leaves only this helper, not the test that called it. The caller carries
    // on and then fails on its own checks of the draft.
    ASSERT_TRUE(sheet);
    // The outer loop follows the caller's names, not the order of the boxes on the sheet. Ginger
    // then Honey and Honey then Ginger are thus really ticked in different orders.
    for (const QString& name : addOns) {
      for (QCheckBox* check : sheet->findChildren<QCheckBox*>()) {
        // On the box itself: the row is wider than its text.
        if (check->text() == name) QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(8, check->height() / 2));
      }
    }
    QTest::keyClicks(sheet->findChild<QLineEdit*>(QStringLiteral("waiterNote")), note);
    // The sheet starts at a quantity of one, so plusPresses = 1 adds two.
    for (int i = 0; i < plusPresses; ++i) sheet->findChild<QToolButton*>(QStringLiteral("waiterCustomizePlus"))->click();
    QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("waiterCustomizeAdd")), Qt::LeftButton);
    QCoreApplication::processEvents();
  }

  QWidget host;
  // Counts the calls of the callback through which a screen reports that the phone is no longer
  // paired.
  int unpaired = 0;
};

TEST_F(WaiterPhoneScreens, TheConnectScreenSaysWhatIsWrongAndSendsNothingUntilAddressAndCodeAreThere) {
  start();
  int connected = 0;
  auto* screen = showOnHost(new WaiterConnectScreen(phone(), [&connected](WaiterConnection) -> Task<void> {
    ++connected;
    co_return;
  }));
  EXPECT_FALSE(screen->noneFoundLabel()->isVisibleTo(&host)) << "no search yet";
  QTest::keyClicks(screen->addressField(), QStringLiteral("127.0.0.1"));
  // The letter is dropped and five digits remain, one short of a code. The press on Connect is
  // therefore answered on the phone itself, and the register's device list stays empty.
  QTest::keyClicks(screen->codeField(), QStringLiteral("12a345"));
  EXPECT_EQ(screen->codeField()->text(), QStringLiteral("12345")) << "digits only";
  QTest::mouseClick(screen->connectButton(), Qt::LeftButton);
  EXPECT_EQ(screen->errorLabel()->text(), QStringLiteral("Enter the register address and the 6-digit code shown on it."));
  EXPECT_TRUE(state().devices.empty()) << "nothing was sent";

  QString wrong = state().pairingCode;
  // Changes the first digit only: a 1 becomes a 2, anything else becomes a 1. The result is still
  // six digits long and can never equal the real code, so it passes the phone's own check and is
  // refused by the register.
  wrong[0] = wrong[0] == QLatin1Char('1') ? QLatin1Char('2') : QLatin1Char('1');
  screen->codeField()->setText(wrong);
  QTest::keyClick(screen->codeField(), Qt::Key_Return);
  // Checked before the event loop runs again: the screen has to be busy as soon as Return is
  // handled, or the second Return below could start another attempt.
  EXPECT_TRUE(screen->busy());
  EXPECT_FALSE(screen->connectButton()->isEnabled()) << "one attempt at a time";
  QTest::keyClick(screen->codeField(), Qt::Key_Return);
  ASSERT_EVENTUALLY(!screen->busy());
  EXPECT_EQ(screen->errorLabel()->text(), QStringLiteral("Wrong pairing code."));
  EXPECT_EQ(screen->codeField()->text(), wrong) << "the fields keep what was typed";

  screen->addressField()->setText(QStringLiteral("  127.0.0.1  "));
  screen->codeField()->setText(state().pairingCode);
  QTest::mouseClick(screen->connectButton(), Qt::LeftButton);
  ASSERT_EVENTUALLY(connected == 1);
  EXPECT_TRUE(screen->errorLabel()->isHidden());
  // Exactly one device also shows that the refused attempt left none behind on the register.
  ASSERT_EQ(state().devices.size(), 1u) << "trimmed address, right code: paired";
}

TEST_F(WaiterPhoneScreens, ASearchFillsTheOnlyRegistersAddressAndATapOnACardTakesItsAddress) {
  start();
  auto* screen = showOnHost(new WaiterConnectScreen(phone(), [](WaiterConnection) -> Task<void> { co_return; }));
  QTest::mouseClick(screen->searchButton(), Qt::LeftButton);
  // The search runs on the phone's fake clock, so its time has to be passed by hand. The wait
  // after it is for the register's answer to become a card.
  passPhoneTime(std::chrono::milliseconds(2100));
  ASSERT_EVENTUALLY(screen->registerCards().size() == 1);
  EXPECT_EQ(screen->addressField()->text(), QStringLiteral("127.0.0.1"));
  // The check mark belongs to the card whose address is the one in the field. Here the search
  // filled the field itself, because it was empty and a single register answered.
  EXPECT_TRUE(screen->registerCards()[0]->findChild<QWidget*>(QStringLiteral("waiterFoundCheck")));

  // An address that differs from the found one. The second search must still list the register,
  // but may neither overwrite the field nor mark the card.
  screen->addressField()->setText(QStringLiteral("10.0.0.9"));
  QTest::mouseClick(screen->searchButton(), Qt::LeftButton);
  passPhoneTime(std::chrono::milliseconds(2100));
  // The search button being visible is taken as the sign that the search has ended.
  ASSERT_EVENTUALLY(screen->searchButton()->isVisible());
  EXPECT_EQ(screen->addressField()->text(), QStringLiteral("10.0.0.9")) << "typed text is left alone";
  ASSERT_EQ(screen->registerCards().size(), 1);
  EXPECT_FALSE(screen->registerCards()[0]->findChild<QWidget*>(QStringLiteral("waiterFoundCheck")));
  QTest::mouseClick(screen->registerCards()[0], Qt::LeftButton);
  ASSERT_EVENTUALLY(screen->addressField()->text() == QStringLiteral("127.0.0.1"));
  // Looks for an empty list first on each try: the cards may be built anew after the tap, and
  // indexing an empty list would crash the test instead of letting it wait.
  ASSERT_EVENTUALLY(!screen->registerCards().isEmpty() &&
                    screen->registerCards()[0]->findChild<QWidget*>(QStringLiteral("waiterFoundCheck")));

  // With the server stopped nobody answers, so the card from the last search must go and the
  // message take its place.
  await(server()->stop());
  QTest::mouseClick(screen->searchButton(), Qt::LeftButton);
  passPhoneTime(std::chrono::milliseconds(2100));
  ASSERT_EVENTUALLY(screen->noneFoundLabel()->isVisible());
  EXPECT_TRUE(screen->registerCards().isEmpty());
}

TEST_F(WaiterPhoneScreens, DenyOnTheRegisterSendsThePhoneBackToTheConnectScreenWithNothingSaved) {
  start();
  // Pairs through the client and saves the result by hand, which skips the connect screen.
  // WaiterApp then finds a stored connection and opens on the approval screen.
  const WaiterConnection connection = await(WaiterClient::pair(QStringLiteral("127.0.0.1"), state().pairingCode,
                                                               QStringLiteral("Phone"), phoneClock(), port()));
  await(WaiterConnection::save(phonePreferences(), phoneSecureStorage(), connection));
  auto* app = showOnHost(new WaiterApp(phone()));
  ASSERT_EVENTUALLY(qobject_cast<WaiterApprovalScreen*>(app->current()));
  auto* approval = qobject_cast<WaiterApprovalScreen*>(app->current());
  // The first check has to be over before the device is revoked. Otherwise that check could
  // already see the denial, and the poll would not be what is tested.
  ASSERT_EVENTUALLY(!approval->firstCheckRunning());
  // Still waiting for approval is not an error, so no message may show after the first check.
  EXPECT_TRUE(approval->errorLabel()->isHidden());

  // Revoking the device on the register stands for pressing Deny there. The phone learns of it at
  // its next poll, which is why one poll interval is passed afterwards.
  await(server()->revoke(state().devices[0].tokenHash));
  passPhoneTime(WaiterApprovalScreen::kPollInterval);
  ASSERT_EVENTUALLY(qobject_cast<WaiterConnectScreen*>(app->current()));
  // The connection is kept in two places, the preferences entry and the secure store. Both are
  // looked at, since a token left in either would mean that something stayed saved.
  EXPECT_FALSE(phonePreferences()->containsKey(QStringLiteral("waiter_connection_v1")));
  EXPECT_FALSE(secureStoreText().contains(connection.token));
}

TEST_F(WaiterPhoneScreens, OneSignInRunsAtATimeAndAWrongPinKeepsTheField) {
  FakeHttpServer fake;
  // requiresPin makes the screen ask for a PIN and hide what is typed. Where the register needs
  // none, the same field asks for a name, as in the test of the whole road below.
  fake.respond("GET", "/api/info", {.body = R"({"app":"morvado-waiter","requiresPin":true})"});
  // The answer is held back 300 ms so that the first login is still under way when the second
  // Return and the click on the button arrive.
  fake.respond("POST", "/api/login", {.status = 403, .body = R"({"error":"Wrong PIN."})", .delayMs = 300});
  QStringList signedIn;
  auto* screen = showOnHost(new WaiterSignInScreen(
      phone(), WaiterConnection{.host = QStringLiteral("127.0.0.1"), .port = fake.port(), .token = QStringLiteral("t")},
      [&signedIn](QString name) -> Task<void> {
        signedIn << name;
        co_return;
      },
      [this] { ++unpaired; }));
  ASSERT_EVENTUALLY(screen->field()->isVisible());
  EXPECT_EQ(screen->fieldLabel()->text(), QStringLiteral("Your staff PIN"));
  EXPECT_EQ(screen->field()->echoMode(), QLineEdit::Password);
  QTest::keyClicks(screen->field(), QStringLiteral("  "));
  QTest::keyClick(screen->field(), Qt::Key_Return);
  EXPECT_FALSE(screen->busy()) << "blank does nothing";
  screen->field()->clear();
  QTest::keyClicks(screen->field(), QStringLiteral("4321"));
  QTest::keyClick(screen->field(), Qt::Key_Return);
  // This Return and the click after it fall into the running login. Neither may send anything, and
  // the count of logins below has to stay at one.
  QTest::keyClick(screen->field(), Qt::Key_Return);
  QTest::mouseClick(screen->signInButton(), Qt::LeftButton);
  EXPECT_FALSE(screen->signInButton()->isEnabled());
  ASSERT_EVENTUALLY(!screen->busy());
  int logins = 0;
  // Counts by path because the fake also records the /api/info request the screen makes to learn
  // what to ask for.
  for (const auto& request : fake.requests()) logins += request.path == QStringLiteral("/api/login") ? 1 : 0;
  EXPECT_EQ(logins, 1);
  EXPECT_EQ(screen->errorLabel()->text(), QStringLiteral("Wrong PIN."));
  // The PIN stays in the field after a refusal, so the waiter can correct it instead of typing it
  // again.
  EXPECT_EQ(screen->field()->text(), QStringLiteral("4321"));
  EXPECT_TRUE(signedIn.isEmpty());
  EXPECT_EQ(fake.requests().back().body, R"({"pin":"4321"})");
}

TEST_F(WaiterPhoneScreens, TheSignInScreenOfAnUnreachableRegisterOffersTryAgain) {
  FakeHttpServer fake;
  // The connection names port 9 on loopback, where no register is expected to listen. The screen's
  // first request fails, so it cannot know whether to ask for a PIN or a name, and shows Try again
  // instead of the field.
  auto* screen = showOnHost(new WaiterSignInScreen(
      phone(), WaiterConnection{.host = QStringLiteral("127.0.0.1"), .port = 9, .token = QStringLiteral("t")},
      [](QString) -> Task<void> { co_return; }, [] {}));
  ASSERT_EVENTUALLY(screen->tryAgainButton()->isVisible());
  EXPECT_FALSE(screen->field()->isVisible());
  EXPECT_EQ(screen->errorLabel()->text(),
            QStringLiteral("Can't reach the register. Check the Wi-Fi and that waiter phones are turned on there."));
}

TEST_F(WaiterPhoneScreens, AddOnsInEitherOrderAndTheSameNoteMakeOneLineAndAnotherNoteASecond) {
  start();
  auto* screen = orderScreenOn(port());
  QTest::mouseClick(screen->itemButtons()[1], Qt::LeftButton);
  QCoreApplication::processEvents();
  QTest::mouseClick(screen->itemButtons()[1], Qt::LeftButton);
  QCoreApplication::processEvents();
  QTest::mouseClick(screen->itemButtons()[1], Qt::LeftButton);
  QCoreApplication::processEvents();
  // Three taps on a plain item raise one line to a quantity of 3. The badge on the menu row shows
  // that quantity.
  ASSERT_EQ(screen->draft().lines().size(), 1u);
  EXPECT_EQ(screen->itemButtons()[1]->findChild<QLabel*>(QStringLiteral("waiterDraftBadge"))->text(), QStringLiteral("3"));

  // The first two calls differ only in the order of the add-ons and in a space after the note.
  // Both are evened out, so they share one line with a quantity of 2. The third has fewer add-ons
  // as well as a small letter in its note, and gets its own line, also with 2.
  customizeTea(screen, {QStringLiteral("Ginger"), QStringLiteral("Honey")}, QStringLiteral("Less sugar "));
  customizeTea(screen, {QStringLiteral("Honey"), QStringLiteral("Ginger")}, QStringLiteral("Less sugar"));
  customizeTea(screen, {QStringLiteral("Ginger")}, QStringLiteral("less sugar"), 1);
  ASSERT_EQ(screen->draft().lines().size(), 3u);
  EXPECT_EQ(screen->draft().lines()[1].label(), QStringLiteral("Tea (+Ginger, +Honey)"));
  EXPECT_DOUBLE_EQ(screen->draft().lines()[1].qty, 2);
  EXPECT_EQ(screen->draft().lines()[2].note, QStringLiteral("less sugar")) << "letter case counts";
  // The badge adds up the item's lines: 2 + 2 = 4 Teas, whatever their add-ons and notes.
  EXPECT_EQ(screen->itemButtons()[0]->findChild<QLabel*>(QStringLiteral("waiterDraftBadge"))->text(), QStringLiteral("4"));
  // Coffee 3 × 40 = 120; Tea (+Ginger, +Honey) 2 × 120 + 5% = 252; Tea (+Ginger) 2 × 120 + 5% = 252.
  EXPECT_EQ(screen->reviewButton()->text(), QStringLiteral("7 items · ₹624"));
}

TEST_F(WaiterPhoneScreens, TheReviewStepsLinesDownAndClosesWhenTheLastOneGoes) {
  start();
  auto* screen = orderScreenOn(port());
  QTest::mouseClick(screen->itemButtons()[1], Qt::LeftButton);
  QCoreApplication::processEvents();
  QTest::mouseClick(screen->reviewButton(), Qt::LeftButton);
  QWidget* sheet = shownChild(screen, "waiterReviewSheet");
  ASSERT_TRUE(sheet);
  // Taken before the press, to show that a change of quantity made in the review gives the draft a
  // new order id, just as adding an item does.
  const QString idBefore = screen->draft().orderId();
  QTest::mouseClick(sheet->findChild<QToolButton*>(QStringLiteral("waiterReviewPlus")), Qt::LeftButton);
  ASSERT_EVENTUALLY(screen->draft().lines()[0].qty == 2);
  EXPECT_NE(screen->draft().orderId(), idBefore) << "every step is a new order";
  // Waits for the label to exist and then for its text, so the test does not depend on whether the
  // sheet updates its rows in place or makes them again.
  ASSERT_EVENTUALLY(sheet->findChild<QLabel*>(QStringLiteral("waiterReviewQty")) &&
                    sheet->findChild<QLabel*>(QStringLiteral("waiterReviewQty"))->text() == QStringLiteral("2"));
  // The line stands at 2, so the first press leaves 1 and the second takes the line away. With no
  // line left the sheet closes by itself and the bottom bar goes too.
  for (int press = 0; press < 2; ++press) {
    QToolButton* minus = nullptr;
    // The button is looked up again for each press, as the one from the last round may be gone.
    // The assignment inside the condition keeps the button found by the successful try for the
    // click below.
    ASSERT_EVENTUALLY((minus = sheet->findChild<QToolButton*>(QStringLiteral("waiterReviewMinus"))) && minus->isVisible());
    QTest::mouseClick(minus, Qt::LeftButton);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }
  ASSERT_EVENTUALLY(!shownChild(screen, "waiterReviewSheet"));
  EXPECT_TRUE(screen->draft().empty());
  EXPECT_TRUE(screen->bottomBar()->isHidden());
}

TEST_F(WaiterPhoneScreens, AFailedSendOffersRetryWithTheSameOrderIdAndAChangedDraftGetsANewOne) {
  FakeHttpServer fake;
  int sends = 0;
  fake.on("POST", "/api/orders", [&sends](const HttpRequest&) {
    ++sends;
    if (sends == 1) return HttpResponse{.status = 409, .body = R"({"error":"This table is being billed right now."})"};
    return HttpResponse{.body = R"({"ok":true,"kot":"failed","kotError":"Printer offline","table":{"id":"t1","name":"Table 1","occupied":true}})"};
  });
  // Reading the table itself fails throughout this test. Sending must work all the same.
  fake.respond("GET", "/api/tables/t1", {.status = 500});
  auto* screen = orderScreenOn(fake.port());
  int closed = 0;
  QObject::connect(screen, &WaiterOrderScreen::closed, [&closed] { ++closed; });
  QTest::mouseClick(screen->itemButtons()[1], Qt::LeftButton);
  QCoreApplication::processEvents();
  QTest::mouseClick(screen->sendButton(), Qt::LeftButton);
  // Read before the event loop runs: the press alone has to mark the screen as sending and disable
  // the button, so that the second click below finds it closed.
  EXPECT_TRUE(screen->sending());
  EXPECT_FALSE(screen->sendButton()->isEnabled());
  QTest::mouseClick(screen->sendButton(), Qt::LeftButton);
  ASSERT_EVENTUALLY(!screen->sending());
  ASSERT_EVENTUALLY(snackText() == QStringLiteral("Not sent: This table is being billed right now."));
  EXPECT_EQ(scaffoldMessengerKey()->current()->actionLabel(), QStringLiteral("Retry"));
  EXPECT_EQ(sends, 1) << "a second press while sending sends nothing";
  EXPECT_EQ(closed, 0);

  // Gives the order id of the send with that index, the first being 0. Other requests are left
  // out, so the index counts orders only. An index beyond the sends made throws and fails the
  // test.
  const auto sentId = [&fake](int index) {
    std::vector<QByteArray> bodies;
    for (const auto& request : fake.requests()) {
      if (request.path == QStringLiteral("/api/orders")) bodies.push_back(request.body);
    }
    return Json::parse(bodies.at(index).toStdString())["orderId"].get<std::string>();
  };
  // Replaces the handler of the same route, so the retry meets a different failure. Its body is no
  // JSON, so the message can only be built from the status code.
  fake.on("POST", "/api/orders", [&sends](const HttpRequest&) {
    ++sends;
    return HttpResponse{.status = 503, .body = "down"};
  });
  // Does what a tap on Retry does. Nothing was added or taken away since the first send, so the id
  // must be the same: it belongs to the content of the draft, not to the attempt.
  scaffoldMessengerKey()->current()->triggerAction();
  ASSERT_EVENTUALLY(sends == 2);
  ASSERT_EVENTUALLY(!screen->sending());
  EXPECT_EQ(sentId(1), sentId(0)) << "an unchanged draft is the same order";
  ASSERT_EVENTUALLY(snackText() == QStringLiteral("Not sent: The register returned an error (503)."));

  // A second Coffee raises the line to 2, which is the qty checked in the body below, and this
  // change makes the draft a new order.
  QTest::mouseClick(screen->itemButtons()[1], Qt::LeftButton);
  QCoreApplication::processEvents();
  fake.on("POST", "/api/orders", [&sends](const HttpRequest&) {
    ++sends;
    return HttpResponse{.body = R"({"ok":true,"kot":"failed","kotError":"Printer offline","table":{"id":"t1","name":"Table 1","occupied":true}})"};
  });
  QTest::mouseClick(screen->sendButton(), Qt::LeftButton);
  // A KOT that failed to print does not count as a failed send. The register has saved the order,
  // so the screen closes and the message sends the waiter to the counter instead of offering
  // Retry.
  ASSERT_EVENTUALLY(closed == 1);
  EXPECT_NE(sentId(2), sentId(1)) << "a changed draft is a new order";
  EXPECT_EQ(Json::parse(fake.requests().back().body.toStdString())["lines"][0]["qty"], 2.0);
  ASSERT_EVENTUALLY(snackText() ==
                    QStringLiteral("Order saved on Table 1, but the KOT did not print: Printer offline. Tell the counter."));

  // Taken by the printer without a confirmation: the ticket is in the kitchen's hands, not to be sent again.
  fake.on("POST", "/api/orders", [](const HttpRequest&) {
    return HttpResponse{.body = R"({"ok":true,"kot":"unconfirmed","kotError":"No status answer","table":{"id":"t1","name":"Table 1","occupied":true}})"};
  });
  auto* next = orderScreenOn(fake.port());
  // Uses the same counter as the first screen, so closing this one brings it to 2.
  QObject::connect(next, &WaiterOrderScreen::closed, [&closed] { ++closed; });
  QTest::mouseClick(next->itemButtons()[1], Qt::LeftButton);
  QCoreApplication::processEvents();
  QTest::mouseClick(next->sendButton(), Qt::LeftButton);
  ASSERT_EVENTUALLY(closed == 2);
  ASSERT_EVENTUALLY(snackText() == QStringLiteral("Sent to kitchen · Table 1, but the printer did not confirm it printed. "
                                                  "Check with the kitchen; the counter can print it again."));
}

TEST_F(WaiterPhoneScreens, BackWithADraftAsksAndOnlyDiscardLeaves) {
  start();
  auto* screen = orderScreenOn(port());
  int closed = 0;
  QObject::connect(screen, &WaiterOrderScreen::closed, [&closed] { ++closed; });
  QTest::mouseClick(screen->itemButtons()[1], Qt::LeftButton);
  QCoreApplication::processEvents();
  QTest::mouseClick(screen->bar()->findChild<QToolButton*>(QStringLiteral("waiterBack")), Qt::LeftButton);
  ASSERT_EVENTUALLY(phoneDialog(screen, "waiterDiscardDialog"));
  QDialog* dialog = phoneDialog(screen, "waiterDiscardDialog");
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Discard this order?"));
  QTest::mouseClick(phoneButton(dialog, QStringLiteral("Keep")), Qt::LeftButton);
  ASSERT_EVENTUALLY(!phoneDialog(screen, "waiterDiscardDialog"));
  // Gives a wrongly sent close the chance to arrive before the count is read. Without it, the
  // check for 0 could pass too early.
  QCoreApplication::processEvents();
  EXPECT_EQ(closed, 0);
  EXPECT_EQ(screen->draft().lines().size(), 1u) << "Keep keeps the draft";

  // Escape must take the same way as the back button and ask before the draft is lost.
  QTest::keyClick(screen, Qt::Key_Escape);
  ASSERT_EVENTUALLY(phoneDialog(screen, "waiterDiscardDialog"));
  QTest::mouseClick(phoneButton(phoneDialog(screen, "waiterDiscardDialog"), QStringLiteral("Discard")), Qt::LeftButton);
  ASSERT_EVENTUALLY(closed == 1);
}

TEST_F(WaiterPhoneScreens, FromTheConnectScreenToAKotOnTheRegister) {
  // The table's name holds a space and a slash, and both must come back unchanged in the message
  // after sending. The list is handed to restartWith() as stored settings, before start().
  Json list = Json::array();
  list.push_back(Json{{"id", "t1"}, {"name", "a b/c"}});
  restartWith({{"dining_tables_v1", jsonText(list).toStdString()}});
  start();
  addItem({.name = QStringLiteral("Coffee"), .price = 40});
  auto* app = showOnHost(new WaiterApp(phone()));
  ASSERT_EVENTUALLY(qobject_cast<WaiterConnectScreen*>(app->current()));
  auto* connect = qobject_cast<WaiterConnectScreen*>(app->current());
  QTest::keyClicks(connect->addressField(), QStringLiteral("127.0.0.1"));
  QTest::keyClicks(connect->codeField(), state().pairingCode);
  QTest::mouseClick(connect->connectButton(), Qt::LeftButton);
  ASSERT_EVENTUALLY(qobject_cast<WaiterApprovalScreen*>(app->current()));

  // Plays the owner allowing the phone on the register. The approval screen notices at its next
  // poll, one interval later.
  await(server()->approve(state().devices[0].tokenHash));
  passPhoneTime(WaiterApprovalScreen::kPollInterval);
  ASSERT_EVENTUALLY(qobject_cast<WaiterSignInScreen*>(app->current()));
  auto* signIn = qobject_cast<WaiterSignInScreen*>(app->current());
  ASSERT_EVENTUALLY(signIn->field()->isVisible());
  EXPECT_EQ(signIn->fieldLabel()->text(), QStringLiteral("Your name"));
  // Typed with a space on either side; the name kept in the connection is trimmed to "Ravi".
  QTest::keyClicks(signIn->field(), QStringLiteral(" Ravi "));
  QTest::keyClick(signIn->field(), Qt::Key_Return);
  ASSERT_EVENTUALLY(qobject_cast<WaiterTablesScreen*>(app->current()));
  EXPECT_EQ(app->connection()->waiter, QStringLiteral("Ravi"));

  auto* tables = qobject_cast<WaiterTablesScreen*>(app->current());
  ASSERT_EVENTUALLY(tables->tableCards().size() == 1);
  EXPECT_EQ(tables->tableCards()[0]->findChild<QLabel*>(QStringLiteral("waiterTableStatus"))->text(), QStringLiteral("Free"));
  QTest::mouseClick(tables->tableCards()[0], Qt::LeftButton);
  ASSERT_EVENTUALLY(tables->orderScreen());
  WaiterOrderScreen* order = tables->orderScreen();
  QTest::mouseClick(order->itemButtons()[0], Qt::LeftButton);
  QCoreApplication::processEvents();
  QTest::mouseClick(order->sendButton(), Qt::LeftButton);
  // The order screen goes away only after a successful send, so its absence is the first sign that
  // the register took the order.
  ASSERT_EVENTUALLY(!tables->orderScreen());
  ASSERT_EVENTUALLY(snackText() == QStringLiteral("Sent to kitchen · a b/c"));
  // Returns an empty text while there are no cards, so it can be polled while the tables are read
  // again after the order.
  const auto status = [tables] {
    return tables->tableCards().isEmpty()
               ? QString()
               : tables->tableCards()[0]->findChild<QLabel*>(QStringLiteral("waiterTableStatus"))->text();
  };
  // One Coffee at 40. The currency sign is taken from the menu the phone loaded, so the check does
  // not depend on the register's setting.
  ASSERT_EVENTUALLY_EQ(status(), QStringLiteral("1 items · ") + tables->menu()->currency + QStringLiteral("40"));
  settle();
  // Reads the register's own database, not the phone's view of it: the one send must have left
  // exactly one ticket, filed under the table's id and not its name.
  const std::vector<KotTicket> tickets = await(db()->select(db()->kotTickets()).get());
  ASSERT_EQ(tickets.size(), 1u);
  EXPECT_EQ(tickets[0].tableId, QStringLiteral("t1"));

  // Signing out drops the waiter but not the pairing, so the phone lands on the sign-in screen and
  // not on connect or approval.
  chooseMenuEntry(tables->bar(), QStringLiteral("Sign out"));
  ASSERT_EVENTUALLY(qobject_cast<WaiterSignInScreen*>(app->current())) << "no second approval";
}

TEST_F(WaiterPhoneScreens, UseAsFullRegisterAsksFirstAndKeepsTheConnection) {
  auto* app = showOnHost(new WaiterApp(phone()));
  // Waiter mode is switched on first, so that Cancel can be seen to leave it on and Switch to turn
  // it off.
  await(WaiterMode::set(phonePreferences(), true));
  ASSERT_EVENTUALLY(qobject_cast<WaiterConnectScreen*>(app->current()));
  auto* connect = qobject_cast<WaiterConnectScreen*>(app->current());
  chooseMenuEntry(connect->bar(), QStringLiteral("Use as full register"));
  ASSERT_EVENTUALLY(phoneDialog(connect, "waiterExitDialog"));
  QTest::mouseClick(phoneButton(phoneDialog(connect, "waiterExitDialog"), QStringLiteral("Cancel")), Qt::LeftButton);
  ASSERT_EVENTUALLY(!phoneDialog(connect, "waiterExitDialog"));
  EXPECT_TRUE(WaiterMode::active().state());
  chooseMenuEntry(connect->bar(), QStringLiteral("Use as full register"));
  ASSERT_EVENTUALLY(phoneDialog(connect, "waiterExitDialog"));
  QTest::mouseClick(phoneButton(phoneDialog(connect, "waiterExitDialog"), QStringLiteral("Switch")), Qt::LeftButton);
  ASSERT_EVENTUALLY(!WaiterMode::active().state());
  // The running state and the stored setting are checked separately; the stored one is what
  // remains after the app is closed.
  EXPECT_EQ(phonePreferences()->getBool(QStringLiteral("waiter_mode")), false);
}

TEST_F(WaiterPhoneScreens, TableCardsShowTheirStateTheBannerKeepsThemAndNoPollRunsWhileAnOrderIsOpen) {
  FakeHttpServer fake;
  // One table for each kind of card. T1 is not marked occupied but has items, which is enough to
  // show it as in use; T2 is occupied with nothing ordered yet; T3 has its bill printed; T4 is
  // free.
  const QByteArray tables =
      R"([{"id":"t1","name":"T1","occupied":false,"itemCount":3.0,"total":120.0},)"
      R"({"id":"t2","name":"T2","occupied":true,"itemCount":0.0,"total":0.0},)"
      R"({"id":"t3","name":"T3","occupied":false,"billed":true,"itemCount":0.0,"total":99.5},)"
      R"({"id":"t4","name":"T4","occupied":false,"itemCount":0.0,"total":0.0}])";
  // The menu reply brings the tables along, so the four cards appear although /api/tables answers
  // 503 from the start.
  fake.respond("GET", "/api/menu",
               {.body = R"({"app":"morvado-waiter","currency":"₹","categories":[],"items":[],"tables":)" + tables + "}"});
  fake.respond("GET", "/api/tables", {.status = 503, .body = R"({"error":"Busy."})"});
  fake.respond("GET", "/api/tables/t1", {.status = 404});
  auto* screen = showOnHost(new WaiterTablesScreen(
      phone(),
      WaiterConnection{.host = QStringLiteral("127.0.0.1"), .port = fake.port(), .token = QStringLiteral("t"),
                       .waiter = QStringLiteral("Ravi")},
      [] {}, [this] { ++unpaired; }));
  ASSERT_EVENTUALLY(screen->tableCards().size() == 4);
  const auto statusOf = [screen](int index) {
    return screen->tableCards()[index]->findChild<QLabel*>(QStringLiteral("waiterTableStatus"))->text();
  };
  const auto colourOf = [screen](int index) {
    return screen->tableCards()[index]->property("stateColor").value<QColor>().name();
  };
  EXPECT_EQ(statusOf(0), QStringLiteral("3 items · ₹120"));
  EXPECT_EQ(colourOf(0), QStringLiteral("#ed8936"));
  EXPECT_EQ(statusOf(1), QStringLiteral("Occupied"));
  EXPECT_EQ(colourOf(1), QStringLiteral("#ed8936"));
  EXPECT_EQ(statusOf(2), QStringLiteral("Bill printed · ₹99.50"));
  EXPECT_EQ(statusOf(3), QStringLiteral("Free"));
  EXPECT_EQ(colourOf(3), QStringLiteral("#38a169"));

  passPhoneTime(WaiterTablesScreen::kPollInterval);
  ASSERT_EVENTUALLY(screen->errorBanner()->isVisible());
  EXPECT_EQ(screen->errorLabel()->text(), QStringLiteral("Busy."));
  EXPECT_EQ(screen->tableCards().size(), 4) << "the last tables stay";

  QTest::mouseClick(screen->tableCards()[0], Qt::LeftButton);
  ASSERT_EVENTUALLY(screen->orderScreen());
  // Compares the whole path, so reading a single table such as /api/tables/t1 is not counted as a
  // poll of the list.
  const auto requestsFor = [&fake](const char* path) {
    int count = 0;
    for (const auto& request : fake.requests()) count += request.path == QLatin1String(path) ? 1 : 0;
    return count;
  };
  // Both counts are taken with the order screen already open. Two full poll intervals then pass,
  // and the number of polls must not move.
  const int polls = requestsFor("/api/tables");
  const int menus = requestsFor("/api/menu");
  passPhoneTime(WaiterTablesScreen::kPollInterval * 2);
  EXPECT_EQ(requestsFor("/api/tables"), polls) << "no polling behind an order screen";
  // Nothing was ordered, so back leaves at once, without the question about discarding.
  QTest::mouseClick(screen->orderScreen()->bar()->findChild<QToolButton*>(QStringLiteral("waiterBack")), Qt::LeftButton);
  ASSERT_EVENTUALLY(!screen->orderScreen());
  ASSERT_EVENTUALLY(requestsFor("/api/menu") == menus + 1) << "menu and tables read again at once";
  // The banner goes because the menu was read successfully on return; /api/tables would still
  // answer 503.
  ASSERT_EVENTUALLY(screen->errorBanner()->isHidden());
  // Neither the 503 on the list nor the 404 on the single table may be taken for a lost pairing.
  EXPECT_EQ(unpaired, 0);
}

TEST_F(WaiterPhoneScreens, SearchAndCategoriesNarrowTheMenuAndTheGridChoiceIsKept) {
  WaiterMenu menu = teaMenu();
  menu.categories.push_back({2, QStringLiteral("Food")});
  // An item whose name also starts with "Tea" but lies in another category, so that search and
  // category can be told apart.
  menu.items.push_back({.id = 3, .name = QStringLiteral("Tea cake"), .price = 50, .categoryId = 2});
  SnackBarMessenger::install(&host, phoneClock());
  auto client = std::make_shared<WaiterClient>(
      WaiterConnection{.host = QStringLiteral("127.0.0.1"), .port = 9, .token = QStringLiteral("t")}, phoneClock());
  auto* screen = showOnHost(new WaiterOrderScreen(phone(), client, menu, menu.tables[0], [] {}));
  const auto shownNames = [screen] {
    QStringList names;
    for (QPushButton* button : screen->itemButtons()) {
      names << button->findChild<QLabel*>(QStringLiteral("waiterItemName"))->text();
    }
    return names;
  };
  // Spaces around the text and letter case are ignored, so this finds both Tea and Tea cake.
  QTest::keyClicks(screen->searchField(), QStringLiteral("  TEA "));
  EXPECT_EQ(shownNames(), (QStringList{QStringLiteral("Tea"), QStringLiteral("Tea cake")}));
  // Chip 0 stands for all categories, so chip 2 is the second category, Food. It works together
  // with the search text, which is still there, and leaves Tea cake alone.
  QTest::mouseClick(screen->categoryChips()[2], Qt::LeftButton);
  ASSERT_EVENTUALLY(shownNames() == QStringList{QStringLiteral("Tea cake")});
  // The keys are added to what is already in the field, so no name matches any more and the
  // message for an empty list appears.
  QTest::keyClicks(screen->searchField(), QStringLiteral("xyz"));
  EXPECT_TRUE(screen->noItemsLabel()->isVisible());
  screen->searchField()->clear();
  QTest::mouseClick(screen->categoryChips()[0], Qt::LeftButton);
  ASSERT_EVENTUALLY(shownNames().size() == 3);

  // The tooltip names the view a press leads to, not the one in use: it reads "Grid view" while
  // the list is shown.
  EXPECT_EQ(screen->gridToggle()->toolTip(), QStringLiteral("Grid view"));
  QTest::mouseClick(screen->gridToggle(), Qt::LeftButton);
  EXPECT_EQ(screen->gridToggle()->toolTip(), QStringLiteral("List view"));
  EXPECT_EQ(screen->itemButtons()[0]->objectName(), QStringLiteral("waiterMenuCard"));
  ASSERT_EVENTUALLY(phonePreferences()->getBool(QStringLiteral("waiter_menu_grid")) == true);
  // A second screen on the same container has to open as a grid by itself, which proves the choice
  // is read back and not just written.
  auto* next = showOnHost(new WaiterOrderScreen(phone(), client, menu, menu.tables[0], [] {}));
  ASSERT_EVENTUALLY(next->grid());
}

TEST_F(WaiterPhoneScreens, ALongPressOpensTheSheetForAPlainItemAndItsStepperStartsAtOne) {
  auto* screen = orderScreenOn(9);
  QPushButton* coffee = screen->itemButtons()[1];
  QTest::mousePress(coffee, Qt::LeftButton);
  // The hold is measured on the phone's clock, so 600 ms are passed between press and release. The
  // release that follows must not count as a tap and add a Coffee.
  passPhoneTime(std::chrono::milliseconds(600));
  QTest::mouseRelease(coffee, Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_TRUE(screen->draft().empty()) << "the hold is no tap";
  QWidget* sheet = shownChild(screen, "waiterCustomizeSheet");
  ASSERT_TRUE(sheet);
  auto* minus = sheet->findChild<QToolButton*>(QStringLiteral("waiterCustomizeMinus"));
  // One is the lowest quantity, so minus is closed until plus has been pressed.
  EXPECT_FALSE(minus->isEnabled());
  QTest::mouseClick(sheet->findChild<QToolButton*>(QStringLiteral("waiterCustomizePlus")), Qt::LeftButton);
  EXPECT_TRUE(minus->isEnabled());
  EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("waiterCustomizeQty"))->text(), QStringLiteral("2"));
  // A press in the corner lies outside the panel itself and closes the sheet. The quantity of 2
  // chosen before is dropped with it.
  QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(5, 5));
  ASSERT_EVENTUALLY(!shownChild(screen, "waiterCustomizeSheet"));
  EXPECT_TRUE(screen->draft().empty()) << "closing the sheet adds nothing";
}

// A finger taps the same place three times: the list must not move under it.
TEST_F(WaiterPhoneScreens, ThreeTapsOnOneRowOfAScrolledListOrderThreeOfThatItem) {
  WaiterMenu menu = teaMenu();
  // Forty more dishes, with ids 100 to 139, make the list taller than the 800 pixel host so that
  // it can scroll.
  for (int i = 0; i < 40; ++i) {
    menu.items.push_back({.id = 100 + i, .name = QStringLiteral("Dish %1").arg(i), .price = 10.0 + i, .categoryId = 1});
  }
  auto client = std::make_shared<WaiterClient>(
      WaiterConnection{.host = QStringLiteral("127.0.0.1"), .port = 9, .token = QStringLiteral("t")}, phoneClock());
  auto* screen = showOnHost(new WaiterOrderScreen(phone(), client, menu, menu.tables[0], [] {}));
  QCoreApplication::processEvents();
  QScrollArea* list = nullptr;
  // Climbs from the first item button through its parents until it meets the scroll area that
  // holds the list.
  for (QWidget* up = screen->itemButtons()[0]; up && !list; up = up->parentWidget()) list = qobject_cast<QScrollArea*>(up);
  ASSERT_TRUE(list);
  // The scroll range is known only after the layout has run. Setting the middle before that would
  // leave the list at the top.
  ASSERT_EVENTUALLY(list->verticalScrollBar()->maximum() > 0);
  list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum() / 2);
  QCoreApplication::processEvents();

  // Fixed once, in the host's coordinates, and used for all the taps. If the list moved, the same
  // point would lie on another row.
  const QPoint finger = list->viewport()->mapTo(&host, list->viewport()->rect().center());
  // childAt() gives the innermost widget, such as a label within a row, so the search goes up
  // until a widget carries an item id. 0 means no row lies there.
  const auto itemUnderFinger = [&]() -> std::int64_t {
    for (QWidget* under = host.childAt(finger); under; under = under->parentWidget()) {
      if (under->property("itemId").isValid()) return under->property("itemId").toLongLong();
    }
    return 0;
  };
  const std::int64_t tapped = itemUnderFinger();
  // Id 110 is Dish 10. Reaching it shows that the list was really scrolled and that the point hit
  // a row.
  ASSERT_GE(tapped, 110) << "a row well down the list";
  for (int tap = 0; tap < 3; ++tap) {
    // Sent to the window and not to a button, so Qt itself finds the widget under the point at
    // each tap, as with a real touch. A click on a remembered button would hit the right item even
    // if the row had moved.
    QTest::mouseClick(host.windowHandle(), Qt::LeftButton, {}, finger);
    QCoreApplication::processEvents();
  }
  ASSERT_EQ(screen->draft().lines().size(), 1u);
  EXPECT_EQ(screen->draft().lines()[0].item.id, tapped);
  EXPECT_DOUBLE_EQ(screen->draft().lines()[0].qty, 3);
  EXPECT_EQ(itemUnderFinger(), tapped) << "the row stayed under the finger";
}

// The sheets have a ground of their own: the menu never shows through their texts.
TEST_F(WaiterPhoneScreens, TheAddOnAndReviewSheetsCoverTheMenuUnderThem) {
  // Sets the theme before the screen is made, so that the sheets are drawn with the surface colour
  // the pixels are compared with.
  applyTheme(AppTheme::lightTheme(), &host);
  auto* screen = orderScreenOn(9);
  QCoreApplication::processEvents();
  // Renders the host into a picture and reads one pixel inside the sheet's panel. It must be
  // exactly the theme's surface colour; a panel without a ground of its own would show what the
  // menu painted there. A sheet that is not open gives false.
  const auto coveredBy = [&](const char* name) {
    QWidget* sheet = shownChild(screen, name);
    if (!sheet) return false;
    QCoreApplication::processEvents();
    auto* frame = sheet->findChild<QFrame*>(QStringLiteral("waiterSheet"));
    const QImage picture = host.grab().toImage();
    // Just inside the sheet's left edge, beside its texts, where the menu lay before.
    const QPoint spot = frame->mapTo(&host, QPoint(4, frame->height() / 2));
    return QColor(picture.pixel(spot)) == AppTheme::lightTheme().surface;
  };
  screen->itemButtons()[0]->click();
  EXPECT_TRUE(coveredBy("waiterCustomizeSheet"));
  // Adds the Tea, because the review needs a line in the draft to open on.
  shownChild(screen, "waiterCustomizeSheet")->findChild<QPushButton*>(QStringLiteral("waiterCustomizeAdd"))->click();
  QCoreApplication::processEvents();
  screen->reviewButton()->click();
  EXPECT_TRUE(coveredBy("waiterReviewSheet"));
}

TEST(WaiterPhoneFormat, MoneyIsWholeOrTwoDecimalsAndQuantitiesDropAWholeFraction) {
  EXPECT_EQ(waiterMoney(QStringLiteral("₹"), 120), QStringLiteral("₹120"));
  EXPECT_EQ(waiterMoney(QStringLiteral("₹"), 99.5), QStringLiteral("₹99.50"));
  // 0.1 + 0.2 is slightly more than 0.3 in floating point. The amount must be rounded to two
  // decimals, not printed with the leftover digits.
  EXPECT_EQ(waiterMoney(QStringLiteral("₹"), 0.1 + 0.2), QStringLiteral("₹0.30"));
  EXPECT_EQ(waiterMoney(QStringLiteral("₹"), 252.0), QStringLiteral("₹252"));
  EXPECT_EQ(waiterQty(3), QStringLiteral("3"));
  EXPECT_EQ(waiterQty(2.5), QStringLiteral("2.5"));
}

}  // namespace
}  // namespace morvado::testing
