// A barcode that is not in the catalogue but known online is offered for
// import wherever the register takes a code: the scanner over the grid, the
// quick-entry field, the scan field and the manual item dialog.
#include "features/billing/presentation/billing_screen.h"
#include "features/billing/presentation/manual_item_dialog.h"
#include "features/billing/presentation/quick_entry_view.h"
#include "features/billing/presentation/register_dialogs.h"
#include "features/inventory/presentation/off_product_import_dialog.h"
#include "register_panel_fixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <functional>
#include <vector>

namespace morvado::testing {
namespace {

// One way for a code to reach the register. The two functions stand on either side of the import
// dialog: enter brings it up, and afterImport runs once its save button has been clicked.
struct ImportPath {
  const char* name;
  BillingMode mode;
  std::function<void(BillingScreen&, const QString& code)> enter;
  std::function<void(BillingScreen&)> afterImport = {};  // what the path still needs for a line
};

// Focus comes first so that the field is the one being typed in, and Return submits the code as a
// user would.
void typeIntoField(QLineEdit* field, const QString& code) {
  field->setFocus();
  QTest::keyClicks(field, code);
  QTest::keyClick(field, Qt::Key_Return);
}

class RegisterOnlineImportTest : public RegisterPanelTest {
 protected:
  // Call this before the code is entered, so that the lookup finds its answer waiting. The
  // product_name given here is the text the offer's name field is later compared with.
  void knownOnline(const QString& code, const QString& name) {
    server.respond("GET", QStringLiteral("/api/v2/product/") + code + QStringLiteral(".json"),
                   {.body = QStringLiteral(R"({"status":1,"product":{"product_name":"%1","brands":"Parle"}})")
                                .arg(name)
                                .toUtf8(),
                    .headers = {{"Content-Type", "application/json"}}});
  }
};

TEST_F(RegisterOnlineImportTest, EveryPathOffersTheProductAndTheConfirmedOneGoesOnTheBill) {
  const std::vector<ImportPath> paths = {
      {"the scanner over the grid", BillingMode::dashboard,
       [](BillingScreen& screen, const QString& code) {
         // windowHandle() is null until show() has created the native window, so this path needs
         // the screen to be shown first. The keys go to the window and not to a chosen field.
         QWindow* window = screen.windowHandle();
         for (const QChar digit : code) QTest::keyClick(window, digit.toLatin1());
         QTest::keyClick(window, Qt::Key_Return);
       }},
      {"quick entry", BillingMode::quickEntry,
       [](BillingScreen& screen, const QString& code) {
         typeIntoField(screen.findChild<QuickEntryView*>()->entryField(), code);
       },
       [](BillingScreen& screen) {
         auto* view = screen.findChild<QuickEntryView*>();
         // Quick entry still asks for a quantity after the import, so Return has to wait until the
         // view has reached that step.
         ASSERT_TRUE(waitUntil([view] { return view->step() == QuickEntryView::Step::waitingForQty; }));
         QTest::keyClick(view->entryField(), Qt::Key_Return);  // Enter = 1
       }},
      {"the scan field", BillingMode::scanner,
       [](BillingScreen& screen, const QString& code) {
         typeIntoField(screen.findChild<QLineEdit*>(QStringLiteral("scanField")), code);
       }},
      {"the manual item dialog", BillingMode::scanner,
       [this](BillingScreen& screen, const QString& code) {
         showManualItemDialog(&screen, *container);
         ManualItemDialog* dialog = nullptr;
         // The dialog is searched for among the visible top-level windows on each poll, and stays
         // null until it is shown.
         ASSERT_TRUE(waitUntil([&] { return (dialog = openDialog<ManualItemDialog>()) != nullptr; }));
         typeIntoField(dialog->codeField(), code);
       }},
  };
  // The cart outlives the screens, which are built anew each round, so this counts the lines that
  // earlier rounds left on the bill.
  std::size_t lines = 0;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const ImportPath& path = paths[i];
    SCOPED_TRACE(path.name);
    // Each round has its own code, 8901058851420 to 8901058851423. A repeated code would already
    // be in the catalogue from the earlier import and need no offer.
    const QString code = QStringLiteral("890105885142%1").arg(i);
    const QString name = QStringLiteral("Biscuits %1").arg(i);
    knownOnline(code, name);
    BillingScreen screen(*container, std::nullopt, [](const QString&) {});
    screen.setMode(path.mode);
    screen.resize(1200, 800);
    screen.show();
    QApplication::processEvents();
    path.enter(screen, code);

    OffProductImportDialog* offer = nullptr;
    ASSERT_EVENTUALLY((offer = openDialog<OffProductImportDialog>()) != nullptr);
    EXPECT_EQ(offer->nameField()->text(), name);
    QTest::keyClicks(offer->priceField(), QStringLiteral("25"));
    // Qt draws "&&" in a button's text as one ampersand, but text() returns both characters, so
    // the comparison needs the doubled form.
    for (QPushButton* button : offer->findChildren<QPushButton*>()) {
      if (button->text() == QStringLiteral("Save && add to bill")) QTest::mouseClick(button, Qt::LeftButton);
    }
    if (path.afterImport) path.afterImport(screen);
    ASSERT_EVENTUALLY(cartState().items.size() == lines + 1);
    ++lines;
    EXPECT_EQ(cartState().items.back().item.name, name);
    EXPECT_EQ(cartState().items.back().item.price, 25);
    // Only the last path opens this dialog; in the other rounds the lookup gives null.
    if (auto* manual = openDialog<ManualItemDialog>()) manual->close();
  }
}

}  // namespace
}  // namespace morvado::testing
