// The register inside the real window, driven by keys and clicks only: its
// function keys after a dialog and after coming in from the rail, the
// checkout page once its bill is done, and what a paid bill leaves on screen
// and behind it.
#include "core/l10n/currency_notifier.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/theme_mode_notifier.h"
#include "features/billing/data/billing_controller.h"
#include "features/billing/presentation/checkout_page.h"
#include "features/billing/presentation/billing_routes.h"
#include "features/billing/presentation/billing_screen.h"
#include "features/billing/presentation/cart_view.h"
#include "features/billing/presentation/item_grid.h"
#include "features/billing/presentation/item_grid_model.h"
#include "features/inventory/data/stock_status.h"
#include "features/dashboard/presentation/shell_layout/shell_layout.h"
#include "features/dashboard/presentation/shell_layout/shell_nav_button.h"
#include "app/pos_app.h"
#include "support/real_window.h"
#include "support/settle_events.h"
#include "support/visible_widgets.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QListView>
#include <QPaintEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

namespace morvado {
namespace {

using testing::RealWindow;
using testing::settle;

class RegisterInWindow : public ::testing::TestWithParam<QSize> {
 protected:
  const BillingState& cart() { return window.container().read(billingControllerProvider); }

  // The dialog in front of the register, if one is open.
  static QWidget* dialogInFront() { return QApplication::activeModalWidget(); }

  bool opensAndClosesWithEscape(int key) {
    window.typeKey(key);
    if (!testing::waitUntil([] { return dialogInFront() != nullptr; }, 5000)) return false;
    window.typeKey(Qt::Key_Escape);
    return testing::waitUntil([] { return dialogInFront() == nullptr; }, 5000);
  }

  ShellNavButton* railButton(int index) {
    auto* app = qobject_cast<PosApp*>(window.root().bootstrap()->current());
    auto* shell = app ? dynamic_cast<ShellLayout*>(app->routerView()->shellFrame()) : nullptr;
    return shell ? shell->navButtons().at(static_cast<std::size_t>(index)) : nullptr;
  }

  RealWindow window{GetParam()};
};

TEST_P(RegisterInWindow, F1AnswersAgainAfterItsDialogClosedWithEscape) {
  ASSERT_TRUE(window.ready());
  window.go(billingLocation());
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(opensAndClosesWithEscape(Qt::Key_F1));
  }
}

TEST_P(RegisterInWindow, ComingInFromTheRailAScanAndTheFunctionKeysWork) {
  ASSERT_TRUE(window.ready());
  window.addItem(QStringLiteral("Tea"), 146, QStringLiteral("NOS"), QStringLiteral("8901234567890"));
  ShellNavButton* billing = railButton(1);
  ASSERT_NE(billing, nullptr);
  QTest::mouseClick(billing, Qt::LeftButton);
  ASSERT_EVENTUALLY(window.router().location() == billingLocation() && window.page() && window.page()->isVisible());
  settle();
  window.scan(QStringLiteral("8901234567890"));
  ASSERT_EVENTUALLY_EQ(cart().items.size(), 1u);
  EXPECT_TRUE(opensAndClosesWithEscape(Qt::Key_F1)) << "F1 after the scan";
  window.typeKey(Qt::Key_F12);
  ASSERT_EVENTUALLY(testing::visibleDialog<QDialog>() && testing::visibleDialog<QDialog>()->findChild<CheckoutPage*>());
}

// Once "Complete Transaction" has saved the bill, the page in front shows that bill or is gone.
TEST_P(RegisterInWindow, TheCheckoutPageNeverShowsAnEmptiedCartAfterItsBill) {
  ASSERT_TRUE(window.ready());
  window.addItem(QStringLiteral("Tea"), 146, QStringLiteral("NOS"), QStringLiteral("8901234567890"));
  window.go(billingLocation());
  const struct {
    const char* name;
    std::vector<const char*> keys;  // on the cash keypad, or a chip
    bool change;                    // 54.00 is due
  } cases[] = {{"two hundred tendered", {"2", "0", "0"}, true}, {"the exact amount", {"Exact"}, false}};
  for (const auto& sale : cases) {
    SCOPED_TRACE(sale.name);
    window.scan(QStringLiteral("8901234567890"));
    ASSERT_EVENTUALLY_EQ(cart().items.size(), 1u);
    window.typeKey(Qt::Key_F12);
    CheckoutPage* page = nullptr;
    ASSERT_EVENTUALLY(testing::visibleDialog<QDialog>() &&
                      (page = testing::visibleDialog<QDialog>()->findChild<CheckoutPage*>()) != nullptr);
    const QPointer<CheckoutPage> shown(page);
    for (const char* key : sale.keys) {
      QAbstractButton* button = testing::visibleButton(page, QString::fromUtf8(key));
      ASSERT_NE(button, nullptr) << key;
      QTest::mouseClick(button, Qt::LeftButton);
    }
    QTest::mouseClick(page->completeButton(), Qt::LeftButton);
    // Without a printer the bill's PDF is offered over whatever is in front.
    ASSERT_EVENTUALLY(cart().items.empty() && dialogInFront() != nullptr &&
                      !dialogInFront()->findChild<CheckoutPage*>());
    settle();
    if (shown && shown->isVisible()) {
      const CurrencyFormatter& money = window.container().read(currencyFormatterProvider);
      EXPECT_EQ(shown->titleText(), QStringLiteral("Checkout · Cash · ") + money.format(146, true));
      EXPECT_EQ(shown->changeBadgeText(), sale.change ? QStringLiteral("Change ") + money.format(54) : QString());
      EXPECT_FALSE(testing::showsText(shown, QStringLiteral("No items in cart")));
    }
    // Closing the offer closes the page under it.
    dialogInFront()->close();
    ASSERT_EVENTUALLY(dialogInFront() == nullptr);
    settle();
    EXPECT_FALSE(shown && shown->isVisible());
  }
}

// The owner turns the look dark and back on the register: the footer's buttons and the status bar's counts are
// written in the look's text colour, not left in the other look's, unreadable on its background.
TEST_P(RegisterInWindow, TheFooterAndTheStatusBarFollowTheLook) {
  ASSERT_TRUE(window.ready());
  window.go(billingLocation());
  ASSERT_EVENTUALLY(window.pageAs<BillingScreen>() != nullptr);
  settle();
  QWidget* register_ = window.pageAs<BillingScreen>();
  for (const bool dark : {true, false}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    auto* toggle = window.root().findChild<QToolButton*>(QStringLiteral("themeToggle"));
    ASSERT_NE(toggle, nullptr);
    QTest::mouseClick(toggle, Qt::LeftButton);
    ASSERT_EVENTUALLY(window.container().read(themeModeProvider) == dark);
    settle();
    const QColor ink = AppTheme::themeFor(dark).onSurface;
    for (const char* name : {"discountButton", "estimateButton"}) {
      auto* button = register_->findChild<QPushButton*>(QLatin1String(name));
      ASSERT_NE(button, nullptr) << name;
      EXPECT_EQ(button->palette().color(QPalette::ButtonText), ink) << name;
    }
    for (const char* name : {"printsChip", "scannerChip", "itemsChip"}) {
      auto* chip = register_->findChild<QWidget*>(QLatin1String(name));
      ASSERT_NE(chip, nullptr) << name;
      auto* text = chip->findChild<QLabel*>(QStringLiteral("chipText"));
      ASSERT_NE(text, nullptr) << name;
      EXPECT_EQ(text->palette().color(QPalette::WindowText), ink) << name;
    }
  }
}

// Quick pay with no printer: the bill is saved, its PDF is offered, and the offer is closed.
class PaidBillsInWindow : public RegisterInWindow {
 protected:
  BillingScreen* screen() { return window.pageAs<BillingScreen>(); }

  void payWithQuickPay() {
    auto* pay = screen()->findChild<QAbstractButton*>(QStringLiteral("quickPayButton"));
    ASSERT_NE(pay, nullptr);
    ASSERT_EVENTUALLY(pay->isEnabled());
    QTest::mouseClick(pay, Qt::LeftButton);
    ASSERT_EVENTUALLY(cart().items.empty() && dialogInFront() != nullptr);
    dialogInFront()->close();
    ASSERT_EVENTUALLY(dialogInFront() == nullptr);
    settle();
  }

  // The icon keys a cart line's buttons draw with.
  std::vector<qint64> lineIconKeys() {
    std::vector<qint64> keys;
    const QList<QWidget*> rows = screen()->cartView()->lineRows();
    if (rows.isEmpty()) return keys;
    for (const QToolButton* button : rows.front()->findChildren<QToolButton*>()) {
      if (!button->icon().isNull()) keys.push_back(button->icon().cacheKey());
    }
    return keys;
  }
};

// A style keeps the pixmaps it scales from an icon in the global pixmap cache: icons made anew for every bill's
// lines left new ones behind with each bill, and the heap grew all day.
TEST_P(PaidBillsInWindow, EachBillsCartLinesDrawWithTheSameIcons) {
  ASSERT_TRUE(window.ready());
  window.addItem(QStringLiteral("Tea"), 146, QStringLiteral("NOS"), QStringLiteral("8901234567890"));
  window.go(billingLocation());
  std::vector<std::vector<qint64>> drawn;
  for (int bill = 0; bill < 2; ++bill) {
    SCOPED_TRACE(bill);
    window.scan(QStringLiteral("8901234567890"));
    ASSERT_EVENTUALLY_EQ(screen()->cartView()->lineRows().size(), 1);
    settle();
    drawn.push_back(lineIconKeys());
    ASSERT_FALSE(drawn.back().empty());
    payWithQuickPay();
  }
  EXPECT_EQ(drawn[0], drawn[1]);
}

// After a sale the grid shows the sold item's stock, and stays where the cashier scrolled it.
TEST_P(PaidBillsInWindow, TheGridShowsTheSoldStockWhereItWasScrolled) {
  ASSERT_TRUE(window.ready());
  Item tea = window.addItem(QStringLiteral("Tea"), 146, QStringLiteral("NOS"), QStringLiteral("8901234567890"));
  for (int shelf = 1; shelf <= 40; ++shelf) window.addItem(QStringLiteral("Biscuits %1").arg(shelf), 10);
  window.go(billingLocation());
  ItemGrid* grid = screen()->itemGrid();
  ASSERT_NE(grid, nullptr);
  QScrollBar* scroll = grid->cards()->verticalScrollBar();
  ASSERT_EVENTUALLY(scroll->maximum() > 0) << "the catalogue fills more than one screen";
  scroll->setValue(scroll->maximum() / 2);
  settle();
  const int scrolledTo = scroll->value();
  const auto shownStock = [grid, &tea]() -> QString {
    const auto* model = static_cast<const ItemGridModel*>(grid->cards()->model());
    for (int row = 0; row < model->rowCount(); ++row) {
      if (model->items()[std::size_t(row)].id == tea.id) {
        return model->data(model->index(row), ItemGridModel::stockTextRole).toString();
      }
    }
    return {};
  };
  ASSERT_EVENTUALLY_EQ(shownStock(), formatAvailableStock(tea));

  window.scan(QStringLiteral("8901234567890"));
  ASSERT_EVENTUALLY_EQ(cart().items.size(), 1u);
  payWithQuickPay();
  tea.stockQty -= 1;
  ASSERT_EVENTUALLY_EQ(shownStock(), formatAvailableStock(tea));
  EXPECT_EQ(scroll->value(), scrolledTo);
}

// What a widget paints once its window went inactive.
class PaintedWhileInactive : public QObject {
 public:
  explicit PaintedWhileInactive(QWidget* watched) { watched->installEventFilter(this); }
  bool sawDeactivation() const { return inactive_; }
  const QRegion& region() const { return painted_; }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::WindowDeactivate) inactive_ = true;
    if (inactive_ && event->type() == QEvent::Paint) painted_ += static_cast<QPaintEvent*>(event)->region();
    return false;
  }

 private:
  bool inactive_ = false;
  QRegion painted_;
};

// The PDF offer opens over the register after every bill without a printer: of the cards, only the sold one redraws.
TEST_P(PaidBillsInWindow, TheOfferOverAPaidBillRedrawsOnlyTheSoldCard) {
  ASSERT_TRUE(window.ready());
  const Item tea = window.addItem(QStringLiteral("Tea"), 146, QStringLiteral("NOS"), QStringLiteral("8901234567890"));
  window.go(billingLocation());
  ItemGrid* grid = screen()->itemGrid();
  ASSERT_NE(grid, nullptr);
  const auto* model = static_cast<const ItemGridModel*>(grid->cards()->model());
  const auto teaRow = [model, &tea] {
    for (int row = 0; row < model->rowCount(); ++row) {
      if (model->items()[std::size_t(row)].id == tea.id) return row;
    }
    return -1;
  };
  ASSERT_EVENTUALLY(teaRow() >= 0);
  window.scan(QStringLiteral("8901234567890"));
  ASSERT_EVENTUALLY_EQ(cart().items.size(), 1u);
  settle();
  const int row = teaRow();
  grid->cards()->scrollTo(model->index(row));
  settle();
  const QRect soldCard = grid->cards()->visualRect(model->index(row));
  ASSERT_TRUE(grid->cards()->viewport()->rect().contains(soldCard)) << "the sold card is in sight";

  const PaintedWhileInactive painted(grid->cards()->viewport());
  payWithQuickPay();
  ASSERT_TRUE(painted.sawDeactivation()) << "the offer took the focus";
  const QRect drawn = painted.region().boundingRect();
  EXPECT_TRUE((painted.region() - soldCard).isEmpty())
      << "painted " << drawn.width() << "x" << drawn.height() << " of a " << soldCard.width() << "x" << soldCard.height()
      << " card";
}

// Where widgets were each time they painted in their window, from the moment `from` holds.
class PaintedPlaces : public QObject {
 public:
  PaintedPlaces(const std::vector<QWidget*>& watched, std::function<bool()> from) : from_(std::move(from)) {
    for (QWidget* widget : watched) widget->installEventFilter(this);
  }
  const std::map<QString, std::vector<QRect>>& places() const { return places_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && from_()) {
      auto* widget = static_cast<QWidget*>(watched);
      places_[widget->objectName()].push_back(QRect(widget->mapTo(widget->window(), QPoint()), widget->size()));
    }
    return false;
  }

 private:
  std::function<bool()> from_;
  std::map<QString, std::vector<QRect>> places_;
};

// Once the bill is paid, the empty cart is laid out as before the bill, and it and the counts are drawn only where
// they stay: no frame shows the totals or the status chips still laid out for the bill just paid.
TEST_P(PaidBillsInWindow, APaidBillIsDrawnOnlyInItsFinalLayout) {
  ASSERT_TRUE(window.ready());
  window.addItem(QStringLiteral("Tea"), 146, QStringLiteral("NOS"), QStringLiteral("8901234567890"));
  window.go(billingLocation());
  settle();
  const auto placeOf = [](const QWidget* widget) {
    return QRect(widget->mapTo(widget->window(), QPoint()), widget->size());
  };
  std::vector<QWidget*> cartParts;
  std::vector<QWidget*> watched;
  for (const char* name : {"subtotalLabel", "totalValue", "cartEmpty", "itemsChip", "printsChip"}) {
    auto* widget = screen()->findChild<QWidget*>(QLatin1String(name));
    ASSERT_NE(widget, nullptr) << name;
    watched.push_back(widget);
    if (!QByteArray(name).endsWith("Chip")) cartParts.push_back(widget);
  }
  std::map<QWidget*, QRect> emptyCart;
  for (QWidget* part : cartParts) emptyCart[part] = placeOf(part);

  window.scan(QStringLiteral("8901234567890"));
  ASSERT_EVENTUALLY_EQ(screen()->cartView()->lineRows().size(), 1);
  settle();
  const PaintedPlaces painted(watched, [this] { return cart().items.empty(); });
  payWithQuickPay();
  const auto shown = [](const QRect& place) {
    return std::to_string(place.width()) + "x" + std::to_string(place.height()) + "+" + std::to_string(place.x()) +
           "+" + std::to_string(place.y());
  };
  for (QWidget* widget : watched) {
    SCOPED_TRACE(widget->objectName().toStdString());
    const QRect final = placeOf(widget);
    if (emptyCart.contains(widget)) {
      EXPECT_EQ(final, emptyCart[widget]) << "before the bill " << shown(emptyCart[widget]) << ", after it "
                                          << shown(final);
    }
    const auto found = painted.places().find(widget->objectName());
    ASSERT_NE(found, painted.places().end()) << "drawn after the bill";
    for (const QRect& place : found->second) {
      EXPECT_EQ(place, final) << "drawn at " << shown(place) << ", stays at " << shown(final);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, PaidBillsInWindow, ::testing::Values(QSize(1366, 768), QSize(1024, 600)),
                         testing::windowSizeName);

INSTANTIATE_TEST_SUITE_P(Screens, RegisterInWindow, ::testing::Values(QSize(1366, 768), QSize(1024, 600)),
                         testing::windowSizeName);

}  // namespace
}  // namespace morvado
