/*
 * Plays one table's whole visit through the widgets a cashier uses: floor card, item grid, ticket
 * button, bill button and settle dialog. The floor and the register stand side by side under one
 * host and share the container, so what one does has to appear on the other. The steps build on
 * each other: the cart left by the taps decides the tickets, the printed bill decides the number
 * and the dialog's print box, and the payment closes them all. The database is read at the end to
 * check that the stored bill, its lines and the tickets agree.
 */
#include "kitchen/table_register_fixture.h"
#include "core/database/generated/bill_items_table.h"
#include "core/database/generated/bills_table.h"
#include "features/billing/presentation/billing_screen.h"
#include "features/billing/presentation/cart_view.h"
#include "features/billing/presentation/item_grid.h"
#include "features/hardware/presentation/bill_pdf_options_sheet.h"
#include "features/kitchen/data/table_overviews_provider.h"
#include "features/kitchen/presentation/send_kot_button.h"
#include "features/kitchen/presentation/settle_table_dialog.h"
#include "features/kitchen/presentation/table_bill_button.h"
#include "features/kitchen/presentation/table_card.h"
#include "features/kitchen/presentation/table_sheet.h"
#include "features/kitchen/data/selected_billing_table_notifier.h"
#include "features/kitchen/presentation/tables_floor_screen.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include <algorithm>

namespace morvado::testing {
namespace {

class TableFlowTest : public TableRegisterTest {
 protected:
  // A tap on the dish's card in the register's grid.
  void tap(BillingScreen* screen, const Item& dish) {
    // The position in the shown items serves as the row in the card view, so both have to be in
    // the same order.
    const std::vector<Item>& shownItems = screen->itemGrid()->shownItems();
    const auto found = std::find_if(shownItems.begin(), shownItems.end(),
                                    [&](const Item& item) { return item.id == dish.id; });
    ASSERT_NE(found, shownItems.end()) << dish.name.toStdString();
    QListView* cards = screen->itemGrid()->cards();
    const int row = static_cast<int>(found - shownItems.begin());
    // The tap is over only when the cart holds more than before; without this wait, following taps
    // could be mixed up. A failed check here leaves tap only, and the test itself goes on.
    const double before = quantityInCart();
    // An item view takes its mouse events on the viewport, and visualRect is given in the
    // viewport's coordinates.
    QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, cards->visualRect(cards->model()->index(row, 0)).center());
    ASSERT_EVENTUALLY(quantityInCart() > before);
    clock->advance(std::chrono::seconds(1));  // taps a second apart: none is taken for a double scan
  }
  // Adds up quantities and not lines, since a second tea raises its line and adds none: Tea 3 and
  // Dosa 1 give 4.
  double quantityInCart() {
    double quantity = 0;
    for (const CartItem& line : cartState().items) quantity += line.quantity;
    return quantity;
  }
  template <class W>
  W* shown() {
    for (W* widget : host->findChildren<W*>()) {
      if (widget->isVisible()) return widget;
    }
    return nullptr;
  }
};

TEST_F(TableFlowTest, ATableRunsFromTheFloorThroughTwoKotsAndItsBillToPaidAndFree) {
  QStringList visited;
  // Both ways of navigating write to one list, so a visit is seen whichever of them the floor
  // uses.
  auto* floor = new TablesFloorScreen(
      *container, {.go = [&](const QString& to) { visited << to; }, .push = [&](const QString& to) { visited << to; }},
      host.get());
  floor->resize(1000, 700);
  floor->show();
  ASSERT_EVENTUALLY(floor->cardOf(QStringLiteral("t2")) != nullptr);

  // A free table opens straight on the register.
  QTest::mouseClick(floor->cardOf(QStringLiteral("t2")), Qt::LeftButton);
  // The list has exactly one entry, so the click neither went elsewhere first nor opened the
  // register twice.
  ASSERT_EVENTUALLY_EQ(visited, QStringList{"/billing"});
  EXPECT_EQ(container->read(selectedBillingTableIdProvider), QStringLiteral("t2"));
  ASSERT_EVENTUALLY_EQ(floor->onRegisterText(), QStringLiteral("On the register: Table 2"));

  // The register: the cashier taps the dishes and sends the KOT from the cart's own button.
  auto* screen = new BillingScreen(*container, std::nullopt, [&](const QString& to) { visited << to; }, host.get());
  screen->resize(1200, 800);
  screen->show();
  // The grid fills after the screen is shown, and tap looks a dish up only once, so the three
  // dishes have to be there first.
  ASSERT_EVENTUALLY(screen->itemGrid()->shownItems().size() >= 3u);
  tap(screen, tea);
  tap(screen, tea);
  tap(screen, tea);
  tap(screen, dosa);
  ASSERT_EVENTUALLY_EQ(linesOf(cartState().items), (QStringList{"Tea 3", "Dosa 1"}));
  SendKotButton* kot = nullptr;
  ASSERT_EVENTUALLY((kot = shown<SendKotButton>()) != nullptr);
  QTest::mouseClick(kot, Qt::LeftButton);
  ASSERT_EVENTUALLY_EQ(messageOnScreenOf(kot), QStringLiteral("KOT #1 sent — Table 2"));
  clock->advance(std::chrono::seconds(3));  // read and gone

  // The guests change their minds: one tea less, a coffee more. The kitchen hears only that.
  QTest::mouseClick(screen->cartView()->lineRows().at(0)->findChild<QAbstractButton*>(QStringLiteral("lineDown")),
                    Qt::LeftButton);
  ASSERT_EVENTUALLY_EQ(linesOf(cartState().items), (QStringList{"Tea 2", "Dosa 1"}));
  tap(screen, coffee);
  ASSERT_EVENTUALLY_EQ(linesOf(cartState().items), (QStringList{"Tea 2", "Dosa 1", "Coffee 1"}));
  QTest::mouseClick(kot, Qt::LeftButton);
  // The cancellation of one tea took #2, so the add-on with the coffee is #3, and the message
  // names that last ticket.
  ASSERT_EVENTUALLY_EQ(messageOnScreenOf(kot), QStringLiteral("KOT #3 sent — Table 2"));
  ASSERT_EQ(tickets().size(), 3u);
  EXPECT_EQ(linesOf(HeldCartCodec::decode(tickets()[1].itemsJson)), QStringList{"Tea -1"});
  EXPECT_EQ(linesOf(HeldCartCodec::decode(tickets()[2].itemsJson)), QStringList{"Coffee 1"});
  EXPECT_TRUE(tickets()[2].isAddOn);

  // The bill before payment: no receipt printer here, so its PDF is offered.
  TableBillButton* billButton = nullptr;
  ASSERT_EVENTUALLY((billButton = shown<TableBillButton>()) != nullptr);
  QTest::mouseClick(billButton, Qt::LeftButton);
  BillPdfOptionsSheet* pdf = nullptr;
  ASSERT_EVENTUALLY((pdf = shown<BillPdfOptionsSheet>()) != nullptr);
  // Closing the sheet is enough for the bill to count as printed, and the button turns to
  // "Reprint".
  pdf->reject();
  ASSERT_EVENTUALLY_EQ(shownMessage(), QStringLiteral("Bill #1 · Table 2 — waiting for payment"));
  ASSERT_EVENTUALLY_EQ(billButton->text(), QStringLiteral("Reprint"));

  // Paid from the floor: the card's sheet, "Bill & pay", the method, no second receipt.
  ASSERT_EVENTUALLY(floor->cardOf(QStringLiteral("t2")) &&
                    floor->cardOf(QStringLiteral("t2"))->overview().stage() == TableStage::billed);
  // The card is fetched again for each use instead of being kept, as the floor may rebuild its
  // cards when a table's stage changes. Now that the table is billed, the click opens a sheet and
  // not the register.
  QTest::mouseClick(floor->cardOf(QStringLiteral("t2")), Qt::LeftButton);
  ASSERT_EVENTUALLY(floor->openSheet() != nullptr && floor->openSheet()->action(QStringLiteral("Bill & pay")));
  QTest::mouseClick(floor->openSheet()->action(QStringLiteral("Bill & pay")), Qt::LeftButton);
  SettleTableDialog* settle = nullptr;
  ASSERT_EVENTUALLY((settle = shown<SettleTableDialog>()) != nullptr);
  EXPECT_EQ(settle->windowTitle(), QStringLiteral("Settle Table 2"));
  EXPECT_FALSE(settle->printBox()->isChecked()) << "the bill was printed already";
  QTest::mouseClick(settle->methodChip(QStringLiteral("Card")), Qt::LeftButton);
  QTest::mouseClick(settle->settleButton(), Qt::LeftButton);
  ASSERT_EVENTUALLY_EQ(shownMessage(), QStringLiteral("Bill saved"));

  // Read at once after "Bill saved", without waiting: by then the session must be gone and the
  // table free. Table 2 is at index 1.
  EXPECT_FALSE(session(QStringLiteral("t2")));
  EXPECT_FALSE(container->read(diningTablesProvider)[1].occupied);
  ASSERT_EVENTUALLY(floor->onRegisterText().isEmpty());
  ASSERT_EVENTUALLY(floor->cardOf(QStringLiteral("t2")) &&
                    floor->cardOf(QStringLiteral("t2"))->overview().stage() == TableStage::vacant);
  // One row only: printing the bill reserved its number but stored no bill, and the payment then
  // used that number.
  const std::vector<Bill> bills = await(db()->select(db()->bills()).get());
  ASSERT_EQ(bills.size(), 1u);
  EXPECT_EQ(bills[0].billNumber, 1);
  EXPECT_EQ(bills[0].paymentMode, QStringLiteral("Card"));
  EXPECT_EQ(bills[0].tableLabel, QStringLiteral("Table 2"));
  QStringList billed;
  for (const BillItem& line : await(db()->select(db()->billItems()).get())) {
    billed << line.itemName + QStringLiteral(" ") + QString::number(line.quantity);
  }
  // The bill carries the order as it ended, with Tea at 3 less 1, and not the tickets' separate
  // steps.
  EXPECT_EQ(billed, (QStringList{"Tea 2", "Dosa 1", "Coffee 1"}));
  // All three tickets are closed by the payment, the cancellation too, and each points to the bill
  // that paid for it.
  for (const KotTicket& ticket : tickets()) {
    EXPECT_EQ(ticket.status, QStringLiteral("billed"));
    EXPECT_EQ(ticket.billId, bills[0].id);
  }
}

}  // namespace
}  // namespace morvado::testing
