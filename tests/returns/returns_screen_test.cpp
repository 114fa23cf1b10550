/*
 * Drives the returns screen as a cashier would, loading a bill, typing quantities and submitting,
 * then reads the snack bar and the database to see what came of it. The fixture builds a real
 * database in a temporary folder, a clock set by hand and a host widget for the screen. Loading
 * and submitting finish later, so the helpers wait until the screen is no longer busy before a
 * test looks at the result. One test calls returnLinesFor directly, without a screen, for the
 * rules on which lines can go back.
 */
#include "core/database/app_database.h"
#include "core/database/generated/bill_items_table.h"
#include "core/database/generated/bills_table.h"
#include "core/database/generated/categories_table.h"
#include "core/database/generated/items_table.h"
#include "core/database/generated/sales_return_items_table.h"
#include "core/database/generated/sales_returns_table.h"
#include "core/database/generated/stock_movements_table.h"
#include "core/utils/run_task.h"
#include "core/widgets/app_snack_bar.h"
#include "features/settings/data/gst_settings.h"
#include "features/billing/data/sales_return_service.h"
#include "features/returns/presentation/returns_screen.h"
#include "features/returns/presentation/returns_screen_lines.h"
#include "support/fake_clock.h"
#include "support/temp_app_folder.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QValidator>

namespace morvado::testing {
namespace {

// A line to be sold by addBill. Without an itemId it is a custom line; total is for the whole
// line, not for one unit; stockQty is set when the stock taken differs from the quantity sold.
struct Line {
  std::optional<std::int64_t> itemId;
  QString name = QStringLiteral("Line");
  double quantity = 1;
  double total = 10;
  std::optional<double> stockQty{};
};

class ReturnsScreenTest : public ::testing::Test {
 protected:
  ReturnsScreenTest()
      : container([this] {
          // Runs while container is being built, so folder and clock must already exist. Members
          // are built in the order they are declared, which is why those two stand above
          // container.
          auto overrides = folder.overrides();
          overrides.push_back(clockProvider.overrideWithValue(clock));
          return overrides;
        }()),
        db(container.read(appDatabaseProvider)) {
    // The preferences are loaded to the end before the screen is made.
    runTaskToCompletion(container.read(preferencesProvider)->load());
    host.resize(900, 700);
    SnackBarMessenger::install(&host, clock);
    screen = new ReturnsScreen(container, [] {}, &host);
    host.show();
  }
  ~ReturnsScreenTest() override {
    // Deleted by hand so that it is gone before the query below and before container and db are
    // destroyed. Deleting a child widget also takes it off its parent, so host does not delete it
    // a second time.
    delete screen;
    runTaskToCompletion(db->select(db->bills()).limit(1).get());
  }

  template <class T>
  static T await(Task<T> task) {
    return runTaskToCompletion(std::move(task));
  }
  std::int64_t addItem(const QString& name, double stock, const QString& unit = QStringLiteral("NOS")) {
    // The first item creates the one category all items share; 0 means there is none yet.
    if (category == 0) category = await(db->insert(db->categories(), CategoriesCompanion::insert(QStringLiteral("Main"))));
    return await(db->insert(db->items(), ItemsCompanion::insert(name, category, 10, {.stockQty = stock, .sellUnit = unit})));
  }
  // Stores a bill and its lines and returns the bill's id. The payment mode and the time are set
  // here whatever the caller passed.
  std::int64_t addBill(std::vector<Line> lines, BillsCompanion bill = {}) {
    double sum = 0;
    for (const Line& line : lines) sum += line.total;
    // Without a total the bill costs the sum of its lines. A test passes a lower one to make a
    // bill discount.
    if (!bill.totalAmount.present()) bill.totalAmount = sum;
    bill.paymentMode = QStringLiteral("Cash");
    bill.billDateTime = clock->now();
    const std::int64_t id = await(db->insert(db->bills(), std::move(bill)));
    for (const Line& line : lines) {
      // The unit price is worked out from the line total, so the quantity must not be zero.
      await(db->insert(db->billItems(), BillItemsCompanion::insert(id, line.name, line.total / line.quantity, 0,
                                                                   line.quantity, line.total,
                                                                   {.itemId = line.itemId, .stockQty = line.stockQty})));
    }
    return id;
  }
  // A failed assertion here leaves only this helper, not the test, and a refused bill is no
  // failure at all. A test that needs the bill must check loaded() itself.
  void load(const QString& number) {
    screen->billField()->setText(number);
    screen->loadBill();
    ASSERT_EVENTUALLY(!screen->busy());
  }
  // Takes one text for each line of the loaded bill, in the bill's order. setText does not ask the
  // validator, so texts that could not be typed get in as well.
  void enter(const QStringList& quantities) {
    ASSERT_EQ(screen->quantityFields().size(), static_cast<std::size_t>(quantities.size()));
    for (int index = 0; index < quantities.size(); ++index) {
      screen->quantityFields()[static_cast<std::size_t>(index)]->setText(quantities[index]);
    }
  }
  std::vector<SalesReturn> returns() {
    return await(db->select(db->salesReturns()).orderBy({db->salesReturns().id.asc()}).get());
  }
  std::vector<SalesReturnItem> returnLines() {
    return await(db->select(db->salesReturnItems()).orderBy({db->salesReturnItems().id.asc()}).get());
  }
  std::vector<StockMovement> movements() {
    return await(db->select(db->stockMovements()).orderBy({db->stockMovements().id.asc()}).get());
  }
  double stockOf(std::int64_t id) {
    return await(db->select(db->items()).where(db->items().id.equals(id)).getSingle()).stockQty;
  }
  static QString snackBarText() {
    return scaffoldMessengerKey() && scaffoldMessengerKey()->current() ? scaffoldMessengerKey()->current()->message()
                                                                       : QString();
  }
  // Goes through a whole return: load, enter, submit, wait. It gives back the quantities passed,
  // which need not be all that was sold.
  void returnAll(std::int64_t billId, const QStringList& quantities) {
    load(QString::number(billId));
    ASSERT_TRUE(screen->loaded());
    enter(quantities);
    screen->submit();
    ASSERT_EVENTUALLY(!screen->busy());
  }

  TempAppFolder folder;
  // The end of January 2025 lies in the financial year 2024-25, which the credit note numbers
  // below carry.
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(QDateTime(QDate(2025, 1, 31), QTime(10, 0)));
  ProviderContainer container;
  std::shared_ptr<AppDatabase> db;
  std::int64_t category = 0;
  QWidget host;
  ReturnsScreen* screen;
};

// Each bill meets a different reason to refuse. Bill 2 is both returned and voided, and its
// message shows that the recorded return is checked before the void.
TEST_F(ReturnsScreenTest, LoadRefusesInItsOrder) {
  const std::int64_t tea = addItem(QStringLiteral("Tea"), 10);
  const std::int64_t returned = addBill({{.itemId = tea}}, {.billNumber = std::int64_t{1}});
  await(SalesReturnService::submitReturn(db, std::nullopt, {{.itemId = tea, .itemName = "Tea", .quantity = 1, .lineTotal = 10}},
                                         returned, QStringLiteral("cash")));
  const std::int64_t returnedThenVoided = addBill({{.itemId = tea}}, {.billNumber = std::int64_t{2}});
  await(SalesReturnService::submitReturn(db, std::nullopt, {{.itemId = tea, .itemName = "Tea", .quantity = 1, .lineTotal = 10}},
                                         returnedThenVoided, QStringLiteral("cash")));
  // Voided by plain SQL after its return was stored, which gives the bill both states.
  await(db->customStatement(QStringLiteral("UPDATE bills SET status = 'voided' WHERE id = ?"), {SqlValue(returnedThenVoided)}));
  addBill({{.itemId = tea}}, {.billNumber = std::int64_t{3}, .status = QStringLiteral("voided")});
  const struct {
    const char* typed;
    const char* message;
  } cases[] = {
      {"", "Enter a valid bill number"},
      {"  ", "Enter a valid bill number"},
      {"1", "A return is already recorded for this bill."},
      {"2", "A return is already recorded for this bill."},
      {"3", "This bill was voided \u2014 nothing to return."},
      {"99", "Bill not found"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.typed);
    // Neighbouring cases expect the same text, so the old message has to go first or it would pass
    // for the new one.
    scaffoldMessengerKey()->hideCurrent();
    load(QString::fromUtf8(test.typed));
    ASSERT_EVENTUALLY_EQ(snackBarText(), test.message);
    EXPECT_FALSE(screen->loaded());
  }
}

// Two bills share number 5 and the same clock time, so the one stored later must win. A bill
// without a number is found by its id.
TEST_F(ReturnsScreenTest, TheBillFieldNamesTheNewestBillOfThatNumber) {
  const std::int64_t tea = addItem(QStringLiteral("Tea"), 10);
  addBill({{.itemId = tea, .name = "Yesterday"}}, {.billNumber = std::int64_t{5}});
  const std::int64_t today = addBill({{.itemId = tea, .name = "Today"}}, {.billNumber = std::int64_t{5}});
  const std::int64_t unnumbered = addBill({{.itemId = tea, .name = "Old"}});
  load(QStringLiteral("5"));
  ASSERT_TRUE(screen->loaded());
  EXPECT_EQ(screen->loaded()->bill.id, today);
  load(QString::number(unnumbered));
  ASSERT_TRUE(screen->loaded());
  EXPECT_EQ(screen->loaded()->items.front().itemName, "Old");
}

// A GST receipt prints only the invoice number: typed as printed it finds its bill, and a credit note's number the
// bill it was drawn for.
TEST_F(ReturnsScreenTest, TheBillFieldTakesTheInvoiceNumberPrintedOnAGstReceipt) {
  const std::int64_t tea = addItem(QStringLiteral("Tea"), 10);
  addBill({{.itemId = tea, .name = "Other"}}, {.billNumber = std::int64_t{2}});
  // Shares bill number 2 with the bill before it, so only the invoice number tells the two apart.
  const std::int64_t invoice = addBill({{.itemId = tea, .name = "Invoiced"}},
                                       {.billNumber = std::int64_t{2}, .invoiceNo = QStringLiteral("INV/2026-27/0002")});
  const std::int64_t returned = addBill({{.itemId = tea}}, {.billNumber = std::int64_t{3}});
  // The first credit note of its year, so its number is CN/2024-25/0001.
  await(SalesReturnService::submitReturn(
      db, GstNumberPlan{.kind = GstDocumentKind::creditNote, .prefix = QStringLiteral("CN"), .today = clock->now().date()},
      {{.itemId = tea, .itemName = "Tea", .quantity = 1, .lineTotal = 10}}, returned, QStringLiteral("Cash")));

  screen->billField()->clear();
  // Typed key by key, because key presses pass through the field's validator and setText does not:
  // a field that took digits only would fail here. The Return key then loads the bill without a
  // call to loadBill.
  QTest::keyClicks(screen->billField(), QStringLiteral("INV/2026-27/0002"));
  QTest::keyClick(screen->billField(), Qt::Key_Return);
  ASSERT_EVENTUALLY(screen->loaded().has_value());
  EXPECT_EQ(screen->loaded()->bill.id, invoice);

  scaffoldMessengerKey()->hideCurrent();
  screen->billField()->clear();
  // In small letters, to show that case does not matter in the search. The next line shows that
  // the field kept each character as typed.
  QTest::keyClicks(screen->billField(), QStringLiteral("cn/2024-25/0001"));
  EXPECT_EQ(screen->billField()->text(), QStringLiteral("cn/2024-25/0001"));
  load(screen->billField()->text());
  // This refusal proves the credit note led to its bill: an unknown number would have said that
  // the bill was not found.
  ASSERT_EVENTUALLY_EQ(snackBarText(), QStringLiteral("A return is already recorded for this bill."));
}

// The lines add up to 100 but the bill was 90, so each rupee of a line is worth 0.90. One of two
// shirts is 25 of its line's 50, and 25 * 0.9 = 22.5 is refunded. The cap, entered as 0, gives no
// return line.
TEST_F(ReturnsScreenTest, ARefundCarriesItsShareOfTheBillDiscount) {
  const std::int64_t shirt = addItem(QStringLiteral("Shirt"), 0);
  const std::int64_t cap = addItem(QStringLiteral("Cap"), 0);
  const std::int64_t id = addBill({{.itemId = shirt, .name = "Shirt", .quantity = 2, .total = 50},
                                   {.itemId = cap, .name = "Cap", .quantity = 1, .total = 50}},
                                  {.totalAmount = 90.0});
  screen->refundMode()->setCurrentText(QStringLiteral("UPI"));
  returnAll(id, {"1", "0"});
  ASSERT_EVENTUALLY_EQ(snackBarText(), "Return saved and stock updated");
  ASSERT_EQ(returns().size(), 1u);
  EXPECT_DOUBLE_EQ(returns()[0].refundTotal, 22.5);
  EXPECT_EQ(returns()[0].originalBillId, id);
  // GST invoicing was not switched on in this test, so the return gets no credit note number.
  EXPECT_EQ(returns()[0].creditNoteNo, std::nullopt);
  ASSERT_EQ(returnLines().size(), 1u);
  EXPECT_DOUBLE_EQ(returnLines()[0].lineTotal, 22.5);
  EXPECT_DOUBLE_EQ(stockOf(shirt), 1);
  // After a save the screen lets go of the bill and empties the field, ready for the next one, but
  // the chosen refund mode stays.
  EXPECT_FALSE(screen->loaded());
  EXPECT_EQ(screen->billField()->text(), "");
  EXPECT_EQ(screen->refundMode()->currentText(), "UPI");
}

TEST(ReturnLines, ALineThatCannotGoBackStopsTheWholeReturn) {
  BillWithItems bill;
  bill.bill.totalAmount = 100;
  BillItem tea;
  tea.itemId = 1;
  tea.itemName = "Tea";
  tea.quantity = 2;
  tea.total = 40;
  // A copy of the tea line without its item: there is no stock it could go back to.
  BillItem bag = tea;
  bag.itemId = std::nullopt;
  bag.itemName = "Bag";
  bag.quantity = 1;
  bag.total = 10;
  BillItem pack = tea;
  pack.itemId = 3;
  pack.itemName = "Eggs (pack)";
  pack.quantity = 3;
  pack.total = 50;
  // Three packs took 1.5 from stock, so 0.5 each. Returning two puts back 1.5 * 2 / 3 = 1.0, not
  // 2.
  pack.stockQty = 1.5;
  bill.items = {tea, bag, pack};
  // In stockBack, -1 stands for a line with no stock quantity of its own, and an empty list means
  // that no line is built. In the second case the tea alone would be fine, yet the bag stops it
  // too; with 0 typed for the bag, as in the fourth, the bag does no harm. Texts that are no
  // number count as nothing entered, blanks around a number are ignored and a comma is read as a
  // decimal point.
  const struct {
    QStringList typed;
    std::optional<QString> error;
    std::vector<double> stockBack;
  } cases[] = {
      {{"3", "0", "0"}, "Return qty for Tea exceeds sold qty", {}},
      {{"1", "1", "0"}, "Cannot return \"Bag\" (no item linked)", {}},
      {{"0", "", "abc"}, "Enter return quantity on at least one line", {}},
      {{" 2 ", "0", "2"}, std::nullopt, {-1, 1.0}},
      {{"0,5", "0", "0"}, std::nullopt, {-1}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.typed.join(QLatin1Char('|')).toStdString());
    const ReturnLines built = returnLinesFor(bill, test.typed);
    EXPECT_EQ(built.error, test.error);
    ASSERT_EQ(built.lines.size(), test.stockBack.size());
    for (std::size_t index = 0; index < built.lines.size(); ++index) {
      const std::optional<double> expected =
          test.stockBack[index] < 0 ? std::nullopt : std::optional<double>(test.stockBack[index]);
      EXPECT_EQ(built.lines[index].stockQty, expected);
    }
  }
}

// The tea line could go back by itself, but nothing of the return is stored. The bill stays loaded
// with the typed quantities, so the cashier can correct them.
TEST_F(ReturnsScreenTest, RefusedLinesStoreNothing) {
  const std::int64_t tea = addItem(QStringLiteral("Tea"), 5);
  const std::int64_t id = addBill({{.itemId = tea, .name = "Tea", .quantity = 2, .total = 40},
                                   {.name = "Custom", .quantity = 1, .total = 10}});
  returnAll(id, {"1", "1"});
  ASSERT_EVENTUALLY_EQ(snackBarText(), "Cannot return \"Custom\" (no item linked)");
  EXPECT_TRUE(returns().empty());
  EXPECT_DOUBLE_EQ(stockOf(tea), 5);
  EXPECT_TRUE(screen->loaded());
  EXPECT_EQ(screen->quantityFields()[0]->text(), "1");
}

// The setting is changed between returns on the same screen, so it must be looked up for each one
// and not once when the screen is made.
TEST_F(ReturnsScreenTest, CreditNotesAreConsecutiveUnderGstInvoicing) {
  const std::int64_t tea = addItem(QStringLiteral("Tea"), 0);
  const std::int64_t first = addBill({{.itemId = tea}});
  const std::int64_t second = addBill({{.itemId = tea}});
  const std::int64_t third = addBill({{.itemId = tea}});
  await(container.notifier(gstInvoicingEnabledProvider)->set(true));
  returnAll(first, {"1"});
  returnAll(second, {"1"});
  await(container.notifier(gstInvoicingEnabledProvider)->set(false));
  returnAll(third, {"1"});
  ASSERT_EQ(returns().size(), 3u);
  EXPECT_EQ(returns()[0].creditNoteNo, "CN/2024-25/0001");
  EXPECT_EQ(returns()[1].creditNoteNo, "CN/2024-25/0002");
  EXPECT_EQ(returns()[2].creditNoteNo, std::nullopt);
}

// Tries to record a return twice in two ways: by submitting again while the first is still being
// saved, and from another screen. Two were sold and one goes back, so the second is not refused
// for want of quantity.
TEST_F(ReturnsScreenTest, ASecondSubmitWritesNoSecondReturn) {
  const std::int64_t tea = addItem(QStringLiteral("Tea"), 0);
  const std::int64_t id = addBill({{.itemId = tea, .quantity = 2, .total = 20}});
  // A second screen loaded the same bill before the first submitted.
  ReturnsScreen other(container, [] {}, &host);
  // Loaded while the bill has no return, so the check made on loading lets it through. The refusal
  // must therefore come when the return is written.
  other.billField()->setText(QString::number(id));
  other.loadBill();
  ASSERT_EVENTUALLY(other.loaded().has_value());

  load(QString::number(id));
  enter({"1"});
  screen->submit();
  // Checked without waiting: the button must be off as soon as submit returns, and the call after
  // it must do nothing.
  EXPECT_FALSE(screen->submitButton()->isEnabled());
  screen->submit();
  ASSERT_EVENTUALLY(!screen->busy());
  other.quantityFields()[0]->setText(QStringLiteral("1"));
  other.submit();
  ASSERT_EVENTUALLY(!other.busy());
  // The second screen reports the failure and keeps its bill, while the database still holds one
  // return and one unit of stock.
  ASSERT_EVENTUALLY(snackBarText().startsWith(QStringLiteral("Error: ")));
  EXPECT_EQ(returns().size(), 1u);
  EXPECT_EQ(returnLines().size(), 1u);
  EXPECT_DOUBLE_EQ(stockOf(tea), 1);
  EXPECT_TRUE(other.loaded().has_value());
}

// Rice is sold in KGS and takes fractions, soap in NOS takes whole numbers only. 1.5 for 90 is 60
// a unit, so 0.25 refunds 15 and brings the stock from 5 to 5.25.
TEST_F(ReturnsScreenTest, WeighedGoodsGoBackInTheirUnit) {
  const std::int64_t rice = addItem(QStringLiteral("Rice"), 5, QStringLiteral("KGS"));
  const std::int64_t soap = addItem(QStringLiteral("Soap"), 5);
  const std::int64_t id = addBill({{.itemId = rice, .name = "Rice", .quantity = 1.5, .total = 90},
                                   {.itemId = soap, .name = "Soap", .quantity = 2, .total = 20}});
  load(QString::number(id));
  ASSERT_EQ(screen->quantityFields().size(), 2u);
  // validate takes both the text and the cursor position by reference, so they have to be
  // variables.
  QString fraction = QStringLiteral("0.25");
  int at = 0;
  EXPECT_EQ(screen->quantityFields()[0]->validator()->validate(fraction, at), QValidator::Acceptable);
  EXPECT_EQ(screen->quantityFields()[1]->validator()->validate(fraction, at), QValidator::Invalid);
  enter({"0.25", "0"});
  screen->submit();
  ASSERT_EVENTUALLY_EQ(snackBarText(), "Return saved and stock updated");
  ASSERT_EQ(returnLines().size(), 1u);
  EXPECT_DOUBLE_EQ(returnLines()[0].quantity, 0.25);
  EXPECT_DOUBLE_EQ(returnLines()[0].lineTotal, 15);
  EXPECT_DOUBLE_EQ(stockOf(rice), 5.25);
  // Just one movement, for the rice: the soap line with 0 leaves no trace in the stock.
  ASSERT_EQ(movements().size(), 1u);
  EXPECT_DOUBLE_EQ(movements()[0].change, 0.25);
}

}  // namespace
}  // namespace morvado::testing
