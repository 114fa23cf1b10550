// The cart view keeps one row per cart line through every edit: a row shows
// its line's current texts, acts on its line as it is now, and rows of lines
// that did not go stay the same widgets.
#include "billing/register_fixture.h"
#include "core/l10n/currency_notifier.h"
#include "core/widgets/elided_label.h"
#include "features/billing/presentation/cart_view.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>

#include <functional>

namespace morvado {
namespace {

using testing::await;

class CartViewRowsTest : public testing::RegisterTest {
 protected:
  // All four items cost 10 and are given no tax or discount, so a line's expected total is 10
  // times its quantity until a test overrides the price. The order of the names fixes the indexes
  // used below: 0 is Tea, 1 Coffee, 2 Bun and 3 Jam.
  CartViewRowsTest() {
    for (const char* name : {"Tea", "Coffee", "Bun", "Jam"})
      items.push_back(insertItem({.name = QString::fromLatin1(name), .price = 10}));
  }

  void add(int item) {
    cart()->addItem(items[static_cast<std::size_t>(item)]);
    clock->advance(std::chrono::seconds(1));  // a quick second add of the same item counts as one
  }
  // Formats through the container's own formatter, so the expected texts follow the currency the
  // view is showing and not a fixed symbol.
  QString money(double amount) { return container->read(currencyFormatterProvider).format(amount); }
  // Each row as "name × quantity = total", in the rows' order; a row whose "line" is not its place says so.
  static QStringList shown(const CartView& view) {
    QStringList rows;
    const QList<QWidget*> lineRows = view.lineRows();
    for (int index = 0; index < lineRows.size(); ++index) {
      QWidget* row = lineRows[index];
      // The parts are found by object name, so these names are part of what the view must keep.
      // fullText is read because the label may show a shortened name in a narrow view.
      rows << row->findChild<ElidedLabel*>(QStringLiteral("lineName"))->fullText() + QStringLiteral(" × ") +
                  row->findChild<QAbstractButton*>(QStringLiteral("lineQuantity"))->text() + QStringLiteral(" = ") +
                  row->findChild<QLabel*>(QStringLiteral("lineTotal"))->text() +
                  (row->property("line").toInt() == index ? QString() : QStringLiteral(" (wrong place)"));
    }
    return rows;
  }
  // Looks the row up afresh at each click, since an edit in between may have shifted or replaced
  // the rows.
  static void click(const CartView& view, int line, const char* control) {
    view.lineRows().at(line)->findChild<QAbstractButton*>(QLatin1String(control))->click();
  }

  std::vector<Item> items;
};

TEST_F(CartViewRowsTest, RowsFollowEveryEditAndKeepTheRowsOfUnchangedLines) {
  CartView view(*container);
  view.resize(400, 600);
  view.show();
  // The edit and the expected texts are functions because they must run in turn: the edit when its
  // step comes, the texts after it. The steps share one cart, so each starts from what the one
  // before left.
  struct Step {
    const char* what;
    std::function<void()> edit;
    std::function<QStringList()> expected;
    // For each row now, the row (by its place before the edit) it must still be; -1 for a new one.
    std::vector<int> kept;
  };
  // For example, before "the first line goes" the rows are Tea 0, Coffee 1 and Bun 2. Afterwards
  // Coffee and Bun must still be the widgets that stood at 1 and 2, hence {1, 2}. When the middle
  // one of Coffee, Bun and Jam goes, {0, 2} says the same of the two around it.
  const std::vector<Step> steps{
      {"three lines",
       [&] { add(0), add(1), add(2); },
       [&] {
         return QStringList{"Tea × 1 nos = " + money(10), "Coffee × 1 nos = " + money(10),
                            "Bun × 1 nos = " + money(10)};
       },
       {-1, -1, -1}},
      {"a quantity changes",
       [&] { cart()->updateQuantity(items[1], 3); },
       [&] {
         return QStringList{"Tea × 1 nos = " + money(10), "Coffee × 3 nos = " + money(30),
                            "Bun × 1 nos = " + money(10)};
       },
       {0, 1, 2}},
      {"the first line goes",
       [&] { cart()->removeItem(items[0]); },
       [&] {
         return QStringList{"Coffee × 3 nos = " + money(30), "Bun × 1 nos = " + money(10)};
       },
       {1, 2}},
      {"a line is added",
       [&] { add(3); },
       [&] {
         return QStringList{"Coffee × 3 nos = " + money(30), "Bun × 1 nos = " + money(10),
                            "Jam × 1 nos = " + money(10)};
       },
       {0, 1, -1}},
      {"a price is changed",
       [&] { cart()->overridePrice(items[2], 25); },
       [&] {
         return QStringList{"Coffee × 3 nos = " + money(30), "Bun × 1 nos = " + money(25),
                            "Jam × 1 nos = " + money(10)};
       },
       {0, 1, 2}},
      {"the middle line goes",
       [&] { cart()->removeItem(items[2]); },
       [&] {
         return QStringList{"Coffee × 3 nos = " + money(30), "Jam × 1 nos = " + money(10)};
       },
       {0, 2}},
      {"the cart is cleared", [&] { cart()->clearCart(); }, [] { return QStringList{}; }, {}},
      {"a line after the clear", [&] { add(0); }, [&] { return QStringList{"Tea × 1 nos = " + money(10)}; }, {-1}},
  };
  for (const Step& step : steps) {
    // A QPointer turns null when its widget is deleted. With plain pointers, a new row created at
    // the address of a deleted one would pass for the old row.
    std::vector<QPointer<QWidget>> before;
    for (QWidget* row : view.lineRows()) before.emplace_back(row);
    step.edit();
    settle();
    EXPECT_EQ(shown(view), step.expected()) << step.what;
    const QList<QWidget*> rows = view.lineRows();
    // This has to stop the test on a mismatch, because the loop below indexes the rows by the
    // length of kept.
    ASSERT_EQ(static_cast<std::size_t>(rows.size()), step.kept.size()) << step.what;
    for (std::size_t index = 0; index < step.kept.size(); ++index) {
      const int was = step.kept[index];
      if (was < 0) {
        EXPECT_TRUE(std::find(before.begin(), before.end(), rows[static_cast<int>(index)]) == before.end())
            << step.what << ": row " << index << " is new";
      } else {
        EXPECT_EQ(rows[static_cast<int>(index)], before[static_cast<std::size_t>(was)].data())
            << step.what << ": row " << index << " stays the row it was";
      }
    }
    // The empty notice must show exactly when there are no rows. isVisibleTo asks about visibility
    // within the view, whatever the state of the window.
    EXPECT_EQ(view.findChild<QWidget*>(QStringLiteral("cartEmpty"))->isVisibleTo(&view), rows.isEmpty()) << step.what;
  }
}

TEST_F(CartViewRowsTest, AKeptRowActsOnItsLineAsItIsNow) {
  add(0);
  add(1);
  settle();
  CartView view(*container);
  view.show();
  click(view, 0, "lineUp");
  click(view, 0, "lineUp");
  EXPECT_EQ(cartState().items[0].quantity, 3);  // each step from the quantity shown, not the first one
  // The quantity changes through the cart and not through the row. If the row still counted from
  // 3, Down would leave 2 instead of removing the line.
  cart()->updateQuantity(items[0], 1);
  settle();
  click(view, 0, "lineDown");
  ASSERT_EQ(cartState().items.size(), 1u);  // a line of 1 goes on Down
  EXPECT_EQ(cartState().items[0].item.name, QStringLiteral("Coffee"));
  cart()->overridePrice(items[1], 12);
  settle();
  // Coffee was built as the second row and is now at place 0, so this click also shows that the
  // row acts on Coffee's line after the move. Its price was overridden just before, and a row
  // holding the old item would bring back 10.
  click(view, 0, "lineUp");
  EXPECT_EQ(cartState().items[0].quantity, 2);
  EXPECT_EQ(cartState().items[0].item.price, 12);  // the changed price stays with the line
  click(view, 0, "lineRemove");
  EXPECT_TRUE(cartState().items.empty());
  EXPECT_TRUE(view.lineRows().isEmpty());
}

TEST_F(CartViewRowsTest, TheNoteFollowsItsLine) {
  std::shared_ptr<AppDatabase> db = database();
  const std::int64_t id = await(db->insert(
      db->items(), ItemsCompanion::insert(QStringLiteral("Soap"), items[0].categoryId, 10, {.discountPercent = 10})));
  // The item is read back from the database so that the cart gets it with its id and its 10
  // percent discount.
  const Item soap = await(db->select(db->items()).where(db->items().id.equals(id)).getSingle());
  add(0);
  cart()->addItem(soap);
  settle();
  CartView view(*container);
  view.show();
  // A line without a discount has no note label at all, so a missing label is a valid answer here
  // and not an error.
  const auto note = [&view](int line) -> QString {
    const auto* label = view.lineRows().at(line)->findChild<QLabel*>(QStringLiteral("lineNote"));
    return label ? label->text() : QStringLiteral("(none)");
  };
  EXPECT_EQ(note(0), QStringLiteral("(none)"));
  EXPECT_EQ(note(1), QStringLiteral("Disc: -") + money(1));
  // The note is 10 percent of price times quantity: 3 at 10 gives 3, and 3 at 20 gives 6. At a
  // price of 0 there is nothing to take off and the note goes, then returns with the next price.
  // Removing Tea must leave Soap's note alone.
  const struct {
    const char* what;
    std::function<void()> edit;
    QString note;
  } steps[] = {
      {"more of it", [&] { cart()->updateQuantity(soap, 3); }, QStringLiteral("Disc: -") + money(3)},
      {"given away", [&] { cart()->overridePrice(soap, 0); }, QStringLiteral("(none)")},
      {"priced again", [&] { cart()->overridePrice(soap, 20); }, QStringLiteral("Disc: -") + money(6)},
      {"the line before it goes", [&] { cart()->removeItem(items[0]); }, QStringLiteral("Disc: -") + money(6)},
  };
  for (const auto& step : steps) {
    step.edit();
    settle();
    // Soap is the last line throughout: at place 1 while Tea is there and at place 0 once Tea is
    // gone.
    EXPECT_EQ(note(static_cast<int>(view.lineRows().size()) - 1), step.note) << step.what;
  }
}

TEST_F(CartViewRowsTest, OnlyTheSelectedLinesRowIsMarked) {
  add(0);
  add(1);
  add(2);
  settle();
  CartView view(*container);
  view.show();
  // Collects the mark of all rows, so a comparison also catches a second row left marked.
  const auto marked = [&view] {
    std::vector<bool> rows;
    for (QWidget* row : view.lineRows()) rows.push_back(row->property("selected").toBool());
    return rows;
  };
  // With nothing selected yet, Up starts at the last line. The event is sent straight to the view,
  // so the test does not depend on keyboard focus.
  QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, {});
  QApplication::sendEvent(&view, &up);
  EXPECT_EQ(marked(), (std::vector<bool>{false, false, true}));
  cart()->removeItem(items[2]);  // the selection moves up to the new last line
  settle();
  EXPECT_EQ(view.selectedLine(), 1);
  EXPECT_EQ(marked(), (std::vector<bool>{false, true}));
  // The line above the selected one goes. The selection stays on Coffee, so its index must drop
  // from 1 to 0.
  cart()->removeItem(items[0]);
  settle();
  EXPECT_EQ(view.selectedLine(), 0);
  EXPECT_EQ(marked(), (std::vector<bool>{true}));
  // Adding a line does not move the selection to it.
  add(3);
  settle();
  EXPECT_EQ(marked(), (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace morvado
