/*
 * Shows the register's tables as cards and swaps in an order screen when one is clicked.
 * loadMenu() reads the menu together with its tables, while the timer's refreshTables() reads the
 * tables alone once a menu is held. Good answers and most errors end in showTables(), which
 * redraws the home page from menu_, tables_ and error_. open() drops the timer, and the order
 * screen's closed signal starts it again and reloads the menu. The requests are static coroutines
 * with a QPointer to the screen, so an answer that arrives after its deletion is dropped.
 */
#include "features/waiter/presentation/waiter_tables_screen.h"

#include "core/providers/core_providers.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"
#include "core/widgets/card_grid.h"
#include "features/waiter/presentation/waiter_exit_confirmation.h"
#include "features/waiter/presentation/waiter_order_screen.h"
#include "features/waiter/presentation/waiter_phone_bar.h"
#include "features/waiter/presentation/waiter_phone_colors.h"
#include "features/waiter/presentation/waiter_phone_format.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace morvado {

WaiterTablesScreen::WaiterTablesScreen(ProviderContainer& container, WaiterConnection connection,
                                       std::function<void()> onSignOut, std::function<void()> onUnpair,
                                       QWidget* parent)
    : QWidget(parent),
      container_(container),
      client_(std::make_shared<WaiterClient>(connection, container.read(clockProvider))),
      onSignOut_(std::move(onSignOut)),
      onUnpair_(std::move(onUnpair)) {
  setObjectName(QStringLiteral("waiterTablesScreen"));
  pages_ = new QStackedLayout(this);
  auto* home = new QWidget(this);
  auto* outer = new QVBoxLayout(home);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  bar_ = new WaiterPhoneBar(connection.shop, home);
  bar_->setSubtitle(connection.waiter.value_or(QString()));
  // Reads the whole menu, not just the tables. Once a menu is held the timer does not renew it, so
  // changed dishes or prices arrive through this button, "Retry" or the closing of an order
  // screen.
  bar_->addIconButton(QStringLiteral("refresh"), QStringLiteral("Refresh"), [this] { loadMenu(); })
      ->setObjectName(QStringLiteral("waiterRefresh"));
  bar_->addMenuEntry(QStringLiteral("Sign out"), [this] { onSignOut_(); });
  bar_->addMenuEntry(QStringLiteral("Connect to another register"), [this] { onUnpair_(); });
  auto preferences = container.read(preferencesProvider);
  bar_->addMenuEntry(QStringLiteral("Use as full register"),
                     [this, preferences] { spawn(confirmExitWaiterMode(this, preferences)); });
  outer->addWidget(bar_);

  banner_ = new QWidget(home);
  banner_->setObjectName(QStringLiteral("waiterErrorBanner"));
  // A plain child widget does not paint its palette's Window colour by itself; without this the
  // red tint below would not show.
  banner_->setAutoFillBackground(true);
  QPalette tinted = banner_->palette();
  QColor red = kWaiterRed;
  red.setAlphaF(0.10);
  tinted.setColor(QPalette::Window, red);
  banner_->setPalette(tinted);
  auto* bannerRow = new QHBoxLayout(banner_);
  bannerRow->setContentsMargins(12, 8, 8, 8);
  auto* wifiOff = new MaterialIcon(QStringLiteral("wifi_off"), 20, IconStyle::outlined, banner_);
  wifiOff->setColor(kWaiterRed);
  bannerRow->addWidget(wifiOff, 0, Qt::AlignTop);
  bannerText_ = new QLabel(banner_);
  bannerText_->setObjectName(QStringLiteral("waiterErrorText"));
  bannerText_->setWordWrap(true);
  bannerRow->addWidget(bannerText_, 1);
  auto* retry = new QPushButton(QStringLiteral("Retry"), banner_);
  retry->setObjectName(QStringLiteral("waiterRetry"));
  setButtonKind(retry, ButtonKind::text);
  bannerRow->addWidget(retry);
  connect(retry, &QPushButton::clicked, this, &WaiterTablesScreen::loadMenu);
  banner_->hide();
  outer->addWidget(banner_);

  loading_ = new CircularProgressIndicator(36, 4, home);
  outer->addWidget(loading_, 0, Qt::AlignCenter);
  empty_ = new QLabel(QStringLiteral("No tables set up on the register."), home);
  empty_->setObjectName(QStringLiteral("waiterNoTables"));
  empty_->setAlignment(Qt::AlignCenter);
  empty_->setWordWrap(true);
  empty_->hide();
  outer->addWidget(empty_, 1);
  auto* scroll = new QScrollArea(home);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* gridHost = new QWidget(scroll);
  auto* gridColumn = new QVBoxLayout(gridHost);
  gridColumn->setContentsMargins(12, 12, 12, 12);
  grid_ = new CardGrid({.maxTileWidth = 180, .aspect = 1.15, .spacing = 12, .margin = 0}, gridHost);
  gridColumn->addWidget(grid_);
  // Takes the height left over, so that a few cards stay at the top.
  gridColumn->addStretch(1);
  scroll->setWidget(gridHost);
  gridScroll_ = scroll;
  scroll->hide();
  outer->addWidget(scroll, 1);
  // Added first and so at index 0, which the closed handler in open() relies on to come back here.
  pages_->addWidget(home);

  // Needs all the widgets above, since its answer ends in showTables().
  loadMenu();
  startPolling();
}

WaiterOrderScreen* WaiterTablesScreen::orderScreen() const { return order_; }

// The tick captures a bare `this`. That holds because the subscription is a member and ends with
// the screen; assigning a new one replaces the old.
void WaiterTablesScreen::startPolling() {
  timer_ = container_.read(clockProvider)->periodic(kPollInterval, [this] { refreshTables(); });
}

void WaiterTablesScreen::loadMenu() { spawn(runLoadMenu(this, client_)); }

// Without a menu no cards are drawn and open() refuses, so the tables alone would be of no use. A
// phone that started out of the register's reach therefore retries the full read at each tick,
// without a press on "Retry".
void WaiterTablesScreen::refreshTables() {
  if (!menu_) {
    loadMenu();
    return;
  }
  spawn(runRefreshTables(this, client_));
}

Task<void> WaiterTablesScreen::runLoadMenu(QPointer<WaiterTablesScreen> self, std::shared_ptr<WaiterClient> client) {
  try {
    WaiterMenu menu = co_await client->menu();
    if (self) self->showMenu(std::move(menu));
  } catch (const WaiterApiException& error) {
    if (self) self->onError(error);
  }
}

// A request already under way when open() drops the timer still finishes, and then redraws the
// cards on the hidden home page. A good answer also clears error_, so the banner goes away by
// itself once the register answers again.
Task<void> WaiterTablesScreen::runRefreshTables(QPointer<WaiterTablesScreen> self,
                                                std::shared_ptr<WaiterClient> client) {
  try {
    std::vector<WaiterTable> tables = co_await client->tables();
    if (!self) co_return;
    self->tables_ = std::move(tables);
    self->error_.reset();
    self->showTables();
  } catch (const WaiterApiException& error) {
    if (self) self->onError(error);
  }
}

// Errors other than 401 leave menu_ and tables_ alone: the last known cards stay usable under the
// banner.
void WaiterTablesScreen::onError(const WaiterApiException& error) {
  if (error.status() == 401) {
    onUnpair_();
    // Touch no member after onUnpair_(), as the callback may take this screen down.
    return;
  }
  error_ = error.message();
  showTables();
}

void WaiterTablesScreen::showMenu(WaiterMenu menu) {
  // Copied before the move below, which would leave nothing to copy. From here on the polls renew
  // tables_ alone, so menu_->tables keeps the state of the last full read; use tables_ for the
  // current one.
  tables_ = menu.tables;
  menu_ = std::move(menu);
  error_.reset();
  showTables();
}

// The cast holds because showTables() fills the grid with nothing but the buttons made by
// tableCard().
QList<QPushButton*> WaiterTablesScreen::tableCards() const {
  QList<QPushButton*> cards;
  for (QWidget* card : grid_->cards()) cards << static_cast<QPushButton*>(card);
  return cards;
}

// Builds one card from a table's state, where billed wins over everything else. A table with 3
// items is orange and shows its count and total even if occupied is false; an occupied one with 0
// items is orange too but reads "Occupied"; with neither it is green and "Free".
QPushButton* WaiterTablesScreen::tableCard(const WaiterTable& table) {
  const QString currency = menu_ ? menu_->currency : QStringLiteral("₹");
  const bool busy = table.occupied || table.itemCount > 0;
  QColor state = table.billed ? AppTheme::primaryOf(this) : busy ? kWaiterOrange : kWaiterGreen;
  QString status;
  if (table.billed) {
    status = QStringLiteral("Bill printed · ") + waiterMoney(currency, table.total);
  } else if (table.itemCount > 0) {
    status = waiterQty(table.itemCount) + QStringLiteral(" items · ") + waiterMoney(currency, table.total);
  } else {
    status = table.occupied ? QStringLiteral("Occupied") : QStringLiteral("Free");
  }
  auto* card = new QPushButton;
  card->setObjectName(QStringLiteral("waiterTableCard"));
  // The id and colour are kept as properties so that they can be read back from the button.
  card->setProperty("tableId", table.id);
  card->setProperty("stateColor", state);
  card->setCursor(Qt::PointingHandCursor);
  QColor tint = state;
  tint.setAlphaF(0.12);
  // The id selector keeps the rule off the labels inside the card, and HexArgb carries the 12%
  // alpha, which the plain colour name would drop.
  card->setStyleSheet(QStringLiteral("#waiterTableCard { background: %1; border: none; border-radius: 12px; }")
                          .arg(tint.name(QColor::HexArgb)));
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(12, 10, 12, 10);
  auto* icon = new MaterialIcon(QStringLiteral("table_restaurant"), 28, IconStyle::outlined, card);
  icon->setColor(state);
  column->addWidget(icon);
  column->addStretch(1);
  auto* name = new ElidedLabel(table.name, card);
  name->setObjectName(QStringLiteral("waiterTableName"));
  name->setStyleSheet(QStringLiteral("font-weight: bold;"));
  column->addWidget(name);
  auto* line = new QLabel(status, card);
  line->setObjectName(QStringLiteral("waiterTableStatus"));
  line->setWordWrap(true);
  setTextStyle(line, TextStyle::bodySmall);
  column->addWidget(line);
  // Queued, so open() runs after the button has finished handling its click. The table is captured
  // by value because the next poll replaces tables_ and a reference would dangle; open() thus gets
  // the state the card was drawn with.
  connect(card, &QPushButton::clicked, this, [this, table] { open(table); }, Qt::QueuedConnection);
  return card;
}

// Shows at most one of spinner, empty text and grid. Before the first answer it is the spinner; if
// that first read fails, the banner stands alone; if a later one fails, the banner stands above
// the last tables. The cards are built anew on each call, so don't keep pointers to them.
void WaiterTablesScreen::showTables() {
  banner_->setVisible(error_.has_value());
  bannerText_->setText(error_.value_or(QString()));
  loading_->setVisible(!menu_ && !error_);
  empty_->setVisible(menu_ && tables_.empty());
  gridScroll_->setVisible(menu_ && !tables_.empty());
  std::vector<QWidget*> cards;
  if (menu_) {
    for (const WaiterTable& table : tables_) cards.push_back(tableCard(table));
  }
  grid_->setCards(std::move(cards));
}

void WaiterTablesScreen::open(const WaiterTable& table) {
  // Clicks are queued, so a second one may arrive when the first has already opened a screen;
  // order_ makes it do nothing.
  if (!menu_ || order_) return;
  timer_ = {};
  order_ = new WaiterOrderScreen(container_, client_, *menu_, table, onUnpair_, this);
  pages_->addWidget(order_);
  pages_->setCurrentWidget(order_);
  order_->setFocus();
  // The handler holds its own QPointer to the screen, since it clears order_ before using it.
  // Clearing it lets open() work again.
  connect(order_, &WaiterOrderScreen::closed, this, [this, screen = order_] {
    pages_->setCurrentIndex(0);
    order_ = nullptr;
    // Deleted later because the screen is still sending the signal that brought us here.
    if (screen) screen->deleteLater();
    startPolling();
    // Shows the table's new state at once instead of at a later tick.
    loadMenu();
  });
}

namespace {

// Sample data with a table in each state: free, with items, billed, and occupied without items
// under a long name. The order matters, because the shots below pick tables and item buttons by
// index: the first item has add-ons, the second and fourth have none.
WaiterMenu waiterShotMenu() {
  WaiterMenu menu;
  menu.categories = {{1, QStringLiteral("Drinks")}, {2, QStringLiteral("Starters")}, {3, QStringLiteral("Mains")}};
  menu.items = {
      {.id = 1, .name = QStringLiteral("Masala tea"), .price = 20, .categoryId = 1,
       .modifiers = {{1, QStringLiteral("Ginger"), 5}, {2, QStringLiteral("Honey"), 8}}},
      {.id = 2, .name = QStringLiteral("Filter coffee"), .price = 30, .categoryId = 1},
      {.id = 3, .name = QStringLiteral("Paneer tikka"), .price = 180, .categoryId = 2, .tax = 5},
      {.id = 4, .name = QStringLiteral("Vegetable biryani with raita and salan"), .price = 220, .categoryId = 3},
      {.id = 5, .name = QStringLiteral("Mango lassi"), .price = 60, .categoryId = 1, .available = false},
  };
  menu.tables = {
      {.id = QStringLiteral("t1"), .name = QStringLiteral("Table 1")},
      {.id = QStringLiteral("t2"), .name = QStringLiteral("Table 2"), .occupied = true, .itemCount = 3, .total = 250,
       .lines = {{QStringLiteral("Masala tea (+Ginger)"), 2, 50}, {QStringLiteral("Paneer tikka"), 1, 189}}},
      {.id = QStringLiteral("t3"), .name = QStringLiteral("Table 3"), .occupied = true, .billed = true,
       .itemCount = 4, .total = 1240.5},
      {.id = QStringLiteral("t4"), .name = QStringLiteral("Terrace corner by the window"), .occupied = true},
      {.id = QStringLiteral("t5"), .name = QStringLiteral("Table 5")},
  };
  return menu;
}

WaiterConnection waiterShotConnection() {
  // Nothing listens on this port: the shots show what they were given.
  return {.host = QStringLiteral("127.0.0.1"), .port = 9, .token = QStringLiteral("shot"),
          .shop = QStringLiteral("Anna's Café"), .waiter = QStringLiteral("Ravi")};
}

const ShotRegistration kWaiterTablesShot{"waiter-tables", [](ProviderContainer& container) -> QWidget* {
  auto* screen = new WaiterTablesScreen(container, waiterShotConnection(), [] {}, [] {});
  // Fills the screen directly, without waiting for an answer from a register.
  screen->showMenu(waiterShotMenu());
  return screen;
}};

const ShotRegistration kWaiterOrderShot{"waiter-order", [](ProviderContainer& container) -> QWidget* {
  WaiterMenu menu = waiterShotMenu();
  auto client = std::make_shared<WaiterClient>(waiterShotConnection(), container.read(clockProvider));
  auto* screen = new WaiterOrderScreen(container, client, menu, menu.tables[1], [] {});
  screen->itemButtons()[1]->click();
  screen->itemButtons()[1]->click();
  return screen;
}};

// The order screen with one of its sheets risen over the menu, opened once the screen is shown.
Task<void> openShotSheet(QPointer<WaiterOrderScreen> screen, bool review) {
  // The opener runs later than the code that built the screen, which may be gone by then.
  if (!screen) co_return;
  if (review) {
    screen->reviewButton()->click();
  } else {
    screen->itemButtons()[0]->click();
  }
}

// Puts two dishes in the order first, so the review sheet has something to list, and leaves the
// sheet itself to the returned callback. With review false, that callback clicks the first item
// instead.
ShotSubject orderScreenWithSheet(ProviderContainer& container, bool review) {
  WaiterMenu menu = waiterShotMenu();
  auto client = std::make_shared<WaiterClient>(waiterShotConnection(), container.read(clockProvider));
  auto* screen = new WaiterOrderScreen(container, client, menu, menu.tables[1], [] {});
  screen->itemButtons()[1]->click();
  screen->itemButtons()[3]->click();
  return ShotSubject{screen, [screen = QPointer(screen), review] { return openShotSheet(screen, review); }};
}

const ShotRegistration kWaiterAddOnSheetShot{"waiter-addon-sheet",
                                             [](ProviderContainer& container, const ShotOptions&) {
                                               return orderScreenWithSheet(container, false);
                                             }};

const ShotRegistration kWaiterReviewSheetShot{"waiter-review-sheet",
                                              [](ProviderContainer& container, const ShotOptions&) {
                                                return orderScreenWithSheet(container, true);
                                              }};

}  // namespace

}  // namespace morvado
