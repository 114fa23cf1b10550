// Texts from outside services reach the register's labels as they were
// written: a product name or release note made of HTML shows its tags, and
// neither its styles nor a picture it names from the disk are drawn; a name
// the shop gave shows so in its tooltip too.
#include "app/app_router.h"
#include "app/pos_app.h"
#include "core/widgets/update/update_dialog.h"
#include "features/billing/data/billing_controller.h"
#include "features/billing/presentation/billing_routes.h"
#include "features/billing/presentation/billing_screen.h"
#include "features/billing/presentation/checkout_page.h"
#include "features/billing/presentation/manual_item_dialog.h"
#include "features/inventory/presentation/off_product_import_dialog.h"
#include "features/waiter/data/waiter_mode.h"
#include "register_fixture.h"
#include "support/fake_http_server.h"
#include "support/real_window.h"
#include "support/visible_widgets.h"
#include "support/wait_until.h"

#include <QDialog>
#include <QDir>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace morvado::testing {
namespace {

using namespace std::chrono_literals;

// Pure red is both the fill of the picture on disk and the #ff0000 of the HTML style, so one
// search finds either of them drawn.
const QRgb kPictureRed = qRgb(255, 0, 0);

// Renders the widget through grab() and compares pixels exactly. In RGB32 a pixel is read with
// alpha 255, which qRgb() sets as well, so the comparison rests on colour alone. A blended red
// such as (255, 40, 40) does not count.
bool drawsRed(QWidget* widget) {
  const QImage shown = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x) {
      if (shown.pixel(x, y) == kPictureRed) return true;
    }
  }
  return false;
}

// Qt shows a tooltip in a label of its own.
QLabel* shownToolTip() {
  // The tip is a window of its own, so a search below the hovered button's page could miss it. It
  // must also be visible, since a tip that has been hidden can still exist.
  for (QWidget* window : QApplication::topLevelWidgets()) {
    auto* label = qobject_cast<QLabel*>(window);
    if (label && label->objectName() == QStringLiteral("qtooltip_label") && label->isVisible()) return label;
  }
  return nullptr;
}

// text() returns the string the label was given, tags included, even when the label draws it as
// HTML. A match therefore only finds the label; expectShownAsWritten() then checks how it is
// drawn.
QLabel* visibleLabelShowing(const QWidget* root, const QString& text) {
  for (QLabel* label : root->findChildren<QLabel*>()) {
    if (label->isVisible() && label->text() == text) return label;
  }
  return nullptr;
}

// Red letters and a red picture from the disk, were it drawn as HTML. The
// picture is named through a search path: short whatever the temporary folder,
// the text fits the 100 characters a product name keeps.
const QString kHtml = QStringLiteral("<img src=\"outside:red.png\"><b style=\"color:#ff0000\">PAID</b>");

// A test first puts its answer on the fake server, then calls startRegister(), whose preferences
// name that server as the address of both Open Food Facts and the product site. The AppRoot is a
// local of the test body, so it is gone before the folder and the server held here are destroyed.
class OutsideText : public ::testing::Test {
 protected:
  void SetUp() override {
    WaiterMode::active().set(false);
    QImage red(60, 60, QImage::Format_RGB32);
    red.fill(kPictureRed);
    // The picture has to exist: with no file to load, a label drawing HTML would show no picture,
    // and that half of the check would prove nothing. A failed save ends SetUp, and gtest then
    // skips the test body.
    ASSERT_TRUE(red.save(QDir(app.folder.path()).filePath(QStringLiteral("red.png"))));
    // Makes "outside:red.png" in kHtml resolve to the red.png just saved in this test's folder.
    QDir::setSearchPaths(QStringLiteral("outside"), {app.folder.path()});
  }
  // Search paths belong to the whole process. The empty list removes the prefix, so no later test
  // resolves it to this test's folder.
  void TearDown() override { QDir::setSearchPaths(QStringLiteral("outside"), {}); }

  // Returns a copy because QString::replace() changes the string it is called on:
  // html().replace(...) escapes the copy for JSON, while the text expected on the label keeps its
  // plain quotes.
  static QString html() { return kHtml; }

  std::unique_ptr<AppRoot> startRegister() {
    // Written before the start, so the app finds these settings when it comes up. One arg() call
    // fills both places marked %1 with the server's address.
    app.storePreferences(QStringLiteral(R"({"business_type_v1": "retail", "onboarding_welcome_tour_completed": true,
                                            "open_food_facts_base_url": "%1", "product_site_base_url": "%1"})")
                             .arg(server.baseUrl().toString())
                             .toUtf8());
    auto root = app.start({1366, 768});
    // A fatal assertion leaves its function with a bare return, which does not compile where a
    // pointer must be returned. In the lambda it ends only the lambda: the failure is recorded and
    // root is still handed back.
    [&] { ASSERT_EVENTUALLY_EQ(root->bootstrap()->screen(), AppBootstrap::Screen::register_); }();
    return root;
  }

  // Polls for the screen after asking the router for it. The wait's own result is dropped, because
  // the pointer tells the same: it is null if the screen never came, so callers assert on it.
  BillingScreen* openRegister(AppRoot& root) {
    root.container().read(goRouterProvider)->go(QStringLiteral("/billing"));
    BillingScreen* screen = nullptr;
    waitUntil([&] { return (screen = visibleWidget<BillingScreen>(&root)) != nullptr; });
    return screen;
  }

  // productJson goes into the body as it is, so it must be a complete JSON object with the quotes
  // inside its strings already escaped. The code is part of the path, so the answer serves that
  // one product.
  void knownOnline(const QString& code, const QString& productJson) {
    server.respond("GET", QStringLiteral("/api/v2/product/%1.json").arg(code),
                   {.body = QStringLiteral(R"({"status":1,"product":%1})").arg(productJson).toUtf8(),
                    .headers = {{"Content-Type", "application/json"}}});
  }

  // The format matters because a QLabel left on Qt::AutoText would take these tags for rich text;
  // the pixel check then covers what is really painted. A null label ends only this helper, and
  // the calling test goes on.
  static void expectShownAsWritten(QLabel* label, const QString& text) {
    ASSERT_NE(label, nullptr) << "no label shows " << text.toStdString();
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_FALSE(drawsRed(label));
  }

  RegisterFixture app;
  FakeHttpServer server;
};

TEST_F(OutsideText, TheManualItemDialogShowsAnOnlineNameAsWritten) {
  const QString code = QStringLiteral("8901058851429");
  // Each quote in the HTML becomes \" so that it stays inside the JSON string; unescaped, the
  // first one after src= would end the name.
  knownOnline(code, QStringLiteral(R"({"product_name":"%1"})").arg(html().replace(u'"', QStringLiteral("\\\""))));
  auto root = startRegister();
  BillingScreen* screen = openRegister(*root);
  ASSERT_NE(screen, nullptr);
  screen->setMode(BillingMode::scanner);
  QAbstractButton* manual = nullptr;
  ASSERT_EVENTUALLY((manual = visibleButton(screen, QStringLiteral("Manual"))) != nullptr);
  manual->click();
  ManualItemDialog* dialog = nullptr;
  ASSERT_EVENTUALLY((dialog = visibleDialog<ManualItemDialog>()) != nullptr);
  QTest::keyClicks(dialog->codeField(), code);
  const QString shown = html() + QStringLiteral(" (online — set price to add)");
  // Waiting for the found text lets the request be answered first, so the label can then be looked
  // up once without polling.
  ASSERT_EVENTUALLY(dialog->foundText() == shown);
  expectShownAsWritten(visibleLabelShowing(dialog, shown), shown);
}

TEST_F(OutsideText, TheProductImportDialogShowsAnOnlineBrandAsWritten) {
  const QString code = QStringLiteral("8901058851436");
  knownOnline(code, QStringLiteral(R"({"product_name":"Biscuits","brands":"%1","quantity":"200 g"})")
                        .arg(html().replace(u'"', QStringLiteral("\\\""))));
  auto root = startRegister();
  BillingScreen* screen = openRegister(*root);
  ASSERT_NE(screen, nullptr);
  // The keys go to the native window rather than to a chosen widget, so they take the path of real
  // keyboard input through the register.
  QWindow* window = screen->window()->windowHandle();
  for (const QChar digit : code) QTest::keyClick(window, digit.toLatin1());
  QTest::keyClick(window, Qt::Key_Return);
  OffProductImportDialog* offer = nullptr;
  ASSERT_EVENTUALLY((offer = visibleDialog<OffProductImportDialog>()) != nullptr);
  const QString subtitle = html() + QStringLiteral(" · 200 g");
  expectShownAsWritten(visibleLabelShowing(offer, subtitle), subtitle);
  offer->reject();
}

TEST_F(OutsideText, TheUpdateDialogShowsReleaseNotesAsWritten) {
  // The dialog is offered for a newer version, and 99.0.0 is far above the running build. The
  // notes are the HTML alone, so the label must match html() in full.
  server.respond("GET", QStringLiteral("/api/version.php"),
                 {.body = QStringLiteral(R"({"version":"99.0.0","notes":"%1"})")
                              .arg(html().replace(u'"', QStringLiteral("\\\"")))
                              .toUtf8(),
                  .headers = {{"Content-Type", "application/json"}}});
  auto root = startRegister();
  // The shell checks 3 s after its first frame, with the owner push's and the heartbeat's timers running.
  ASSERT_EVENTUALLY(app.clock->pendingTimers() >= 6);
  // The clock moves only after the timers are set: one set after this step would still have its
  // whole 3 s to wait, and nothing else here advances the clock.
  app.clock->advance(3s);
  UpdateDialog* dialog = nullptr;
  ASSERT_EVENTUALLY((dialog = visibleDialog<UpdateDialog>()) != nullptr);
  expectShownAsWritten(visibleLabelShowing(dialog, html()), html());
  dialog->laterButton()->click();
}

// The shop names its payment methods; the checkout page's buttons show the whole name in their tooltips.
TEST(OutsideTextTooltips, APaymentMethodNamedInHtmlShowsItsNameAsWrittenInItsTooltip) {
  WaiterMode::active().set(false);
  // C++ removes these backslashes, while in the raw string below they stay and are JSON's own
  // escapes. Both end up as the same name, which also finds the button by its object name.
  const QString name = QStringLiteral("<b style=\"color:#ff0000\">PAID</b>");
  RealWindow window({1366, 768}, QByteArrayLiteral(R"({"business_type_v1": "retail", "onboarding_welcome_tour_completed": true,
                                                       "payment_methods": ["Cash", "<b style=\"color:#ff0000\">PAID</b>"]})"));
  ASSERT_TRUE(window.ready());
  window.addItem(QStringLiteral("Tea"), 146, QStringLiteral("NOS"), QStringLiteral("8901234567890"));
  window.go(billingLocation());
  window.scan(QStringLiteral("8901234567890"));
  ASSERT_EVENTUALLY_EQ(window.container().read(billingControllerProvider).items.size(), 1u);
  window.typeKey(Qt::Key_F12);
  CheckoutPage* page = nullptr;
  // The page is a child of the dialog, so the dialog is tested for null before it is searched.
  ASSERT_EVENTUALLY(visibleDialog<QDialog>() && (page = visibleDialog<QDialog>()->findChild<CheckoutPage*>()) != nullptr);
  QPushButton* method = nullptr;
  ASSERT_EVENTUALLY((method = page->findChild<QPushButton*>(QStringLiteral("method_") + name)) != nullptr &&
                    method->isVisible());

  // Sending the help event directly stands in for the pointer resting on the button, so no hover
  // delay has to pass. The event needs the same point twice, in the button's coordinates and in
  // the screen's.
  QHelpEvent hovered(QEvent::ToolTip, QPoint(4, 4), method->mapToGlobal(QPoint(4, 4)));
  QApplication::sendEvent(method, &hovered);
  QLabel* tip = nullptr;
  ASSERT_EVENTUALLY((tip = shownToolTip()) != nullptr);
  EXPECT_EQ(tip->text(), name);
  EXPECT_EQ(tip->textFormat(), Qt::PlainText);
  EXPECT_FALSE(drawsRed(tip));
  window.typeKey(Qt::Key_Escape);
}

}  // namespace
}  // namespace morvado::testing
