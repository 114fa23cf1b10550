/*
 * Takes the new order for one table: a menu filtered by category and search text, as a list or a
 * grid, above a bar for the draft. Additions and steps change `draft_`, after which `showCounts`
 * and `showDraft` bring the badges and the bar in line; a new filter or layout goes through
 * `rebuildMenu` instead. Loading and sending are coroutines that work on their own copies and a
 * QPointer to the screen, checked after a wait before the screen is touched. `sending_` keeps two
 * sends from overlapping, and `closed_` lets the `closed` signal out only once.
 */
#include "features/waiter/presentation/waiter_order_screen.h"

#include "core/providers/core_providers.h"
#include "core/utils/ui_thread.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/theme_roles.h"
#include "core/widgets/card_grid.h"
#include "features/waiter/presentation/waiter_hold_button.h"
#include "features/waiter/presentation/waiter_item_sheets.h"
#include "features/waiter/presentation/waiter_phone_bar.h"
#include "features/waiter/presentation/waiter_phone_colors.h"
#include "features/waiter/presentation/waiter_phone_format.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace morvado {

namespace {

// The ticket may be in the kitchen: sending the order again would add its lines twice.
const QString kNotConfirmedOnPhone =
    QStringLiteral(", but the printer did not confirm it printed. Check with the kitchen; the counter can print it again.");

// With a minimum of 24 by 24 and a radius of 12 a short count sits in a circle; a longer one such
// as "12.5" widens it to a pill.
QLabel* draftBadge(QWidget* parent) {
  auto* badge = new QLabel(parent);
  badge->setObjectName(QStringLiteral("waiterDraftBadge"));
  badge->setAlignment(Qt::AlignCenter);
  badge->setMinimumSize(24, 24);
  const QColor primary = parent->palette().highlight().color();
  badge->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 12px; padding: 0 6px;")
                           .arg(primary.name()));
  return badge;
}

void clearLayout(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      // `deleteLater` leaves the widget alive until the event loop runs, so without hiding it the
      // old rows could still be seen beside the new ones. Only widgets placed directly in the
      // layout are handled: widgets inside a nested layout would stay behind, so whatever goes
      // into such a layout must be a widget or a stretch.
      widget->hide();
      widget->deleteLater();
    }
    delete item;
  }
}

}  // namespace

WaiterOrderScreen::WaiterOrderScreen(ProviderContainer& container, std::shared_ptr<WaiterClient> client,
                                     WaiterMenu menu, WaiterTable table, std::function<void()> onUnpair,
                                     QWidget* parent)
    : QWidget(parent),
      container_(container),
      client_(std::move(client)),
      menu_(std::move(menu)),
      table_(std::move(table)),
      onUnpair_(std::move(onUnpair)) {
  setObjectName(QStringLiteral("waiterOrderScreen"));
  // Lets the screen itself hold the focus, so Escape and the back key can reach `keyPressEvent`
  // when no child has it.
  setFocusPolicy(Qt::StrongFocus);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  bar_ = new WaiterPhoneBar(table_.name, this);
  bar_->addBackButton([this] { goBack(); });
  gridToggle_ = bar_->addIconButton(QStringLiteral("grid_view"), QStringLiteral("Grid view"), [this] { setGrid(!grid_); });
  gridToggle_->setObjectName(QStringLiteral("waiterGridToggle"));
  outer->addWidget(bar_);

  auto* filters = new QVBoxLayout;
  filters->setContentsMargins(12, 0, 12, 6);
  search_ = new QLineEdit(this);
  search_->setObjectName(QStringLiteral("waiterMenuSearch"));
  search_->setPlaceholderText(QStringLiteral("Search menu"));
  search_->setClearButtonEnabled(true);
  search_->addAction(materialIcon(QStringLiteral("search"), 18, IconStyle::outlined, palette().text().color()),
                     QLineEdit::LeadingPosition);
  filters->addWidget(search_);
  auto* chipScroll = new QScrollArea(this);
  chipScroll->setFrameShape(QFrame::NoFrame);
  chipScroll->setWidgetResizable(true);
  chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* chipHost = new QWidget(chipScroll);
  chips_ = new QHBoxLayout(chipHost);
  chips_->setContentsMargins(0, 0, 0, 0);
  chips_->setSpacing(6);
  chipScroll->setWidget(chipHost);
  chipScroll->setFixedHeight(44);
  filters->addWidget(chipScroll);
  outer->addLayout(filters);

  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* bodyHost = new QWidget(scroll);
  body_ = new QVBoxLayout(bodyHost);
  body_->setContentsMargins(12, 6, 12, 12);
  body_->setSpacing(6);
  alreadyOrdered_ = new QWidget(bodyHost);
  alreadyOrdered_->setObjectName(QStringLiteral("waiterAlreadyOrdered"));
  // A layout made with the widget as its parent installs itself there, which is why it is reached
  // through `layout()` from here on.
  new QVBoxLayout(alreadyOrdered_);
  alreadyOrdered_->layout()->setContentsMargins(0, 0, 0, 0);
  body_->addWidget(alreadyOrdered_);
  noItems_ = new QLabel(QStringLiteral("No items match."), bodyHost);
  noItems_->setObjectName(QStringLiteral("waiterNoItems"));
  noItems_->setAlignment(Qt::AlignCenter);
  body_->addWidget(noItems_);
  // The list and the grid both stay in the body for good; `rebuildMenu` fills one and leaves the
  // other empty.
  list_ = new QVBoxLayout;
  list_->setSpacing(2);
  body_->addLayout(list_);
  cards_ = new CardGrid({.maxTileWidth = 160, .aspect = 1.35, .spacing = 10, .margin = 0}, bodyHost);
  body_->addWidget(cards_);
  body_->addStretch(1);
  scroll->setWidget(bodyHost);
  outer->addWidget(scroll, 1);

  bottomBar_ = new QWidget(this);
  bottomBar_->setObjectName(QStringLiteral("waiterOrderBottomBar"));
  auto* bottom = new QHBoxLayout(bottomBar_);
  bottom->setContentsMargins(12, 8, 12, 12);
  review_ = new QPushButton(bottomBar_);
  review_->setObjectName(QStringLiteral("waiterReview"));
  review_->setMinimumHeight(44);
  setButtonKind(review_, ButtonKind::outlined);
  send_ = new QPushButton(QStringLiteral("Send KOT"), bottomBar_);
  send_->setObjectName(QStringLiteral("waiterSendKot"));
  send_->setMinimumHeight(44);
  send_->setIcon(materialIcon(QStringLiteral("send"), 18, IconStyle::outlined, Qt::white));
  setButtonKind(send_, ButtonKind::filled);
  sendingSpinner_ = new CircularProgressIndicator(18, 2, send_);
  sendingSpinner_->setColor(Qt::white);
  // The spinner is a child of the button but in no layout, so it is placed by hand: 13 above, 18
  // for the spinner and 13 below make up the button's minimum height of 44.
  sendingSpinner_->move(12, 13);
  sendingSpinner_->hide();
  bottom->addWidget(review_, 1);
  bottom->addWidget(send_, 1);
  outer->addWidget(bottomBar_);

  connect(search_, &QLineEdit::textChanged, this, &WaiterOrderScreen::rebuildMenu);
  connect(review_, &QPushButton::clicked, this, &WaiterOrderScreen::review);
  connect(send_, &QPushButton::clicked, this, &WaiterOrderScreen::send);

  // The filling starts only now because these methods reach across the whole page: `rebuildMenu`
  // needs the toggle, the search field, the list, the grid and the empty label, and `showDraft`
  // needs the bottom bar.
  rebuildChips();
  showAlreadyOrdered();
  rebuildMenu();
  showDraft();
  // The page is already usable with the menu and table it was given. The current table and the
  // saved layout arrive later, and each redraws only its own part.
  spawn(loadTable(this, client_, table_.id, onUnpair_));
  spawn(loadGrid(this, container.read(preferencesProvider)));
}

Task<void> WaiterOrderScreen::loadTable(QPointer<WaiterOrderScreen> self, std::shared_ptr<WaiterClient> client,
                                        QString tableId, std::function<void()> onUnpair) {
  try {
    WaiterTable table = co_await client->table(tableId);
    if (!self) co_return;
    self->table_ = std::move(table);
    self->showAlreadyOrdered();
  } catch (const WaiterApiException& error) {
    // Status 401 means the request was not authorised, so the phone is unpaired, but only while
    // this screen still exists. Another API error is dropped, and the figures already shown stay.
    if (self && error.status() == 401) onUnpair();
  } catch (const std::exception&) {
    // The tapped table's figures stay.
  }
}

Task<void> WaiterOrderScreen::loadGrid(QPointer<WaiterOrderScreen> self, std::shared_ptr<Preferences> preferences) {
  // The value is read only after loading has finished. A missing value and one stored with another
  // type both count as the list view.
  co_await preferences->load();
  bool grid = false;
  try {
    grid = preferences->getBool(QString::fromLatin1(kGridKey)).value_or(false);
  } catch (const PreferenceTypeError&) {
  }
  // When the page already shows the saved layout, a second build of the whole menu is saved.
  if (!self || self->grid_ == grid) co_return;
  self->grid_ = grid;
  self->rebuildMenu();
}

void WaiterOrderScreen::setGrid(bool on) {
  grid_ = on;
  rebuildMenu();
  // The lambda captures nothing and takes its values as parameters on purpose: parameters are
  // copied into the coroutine, while captures would die with the temporary lambda at the end of
  // this statement, before the write has finished. The page has switched by then and does not wait
  // for the write.
  spawn([](std::shared_ptr<Preferences> preferences, bool value) -> Task<void> {
    co_await preferences->setBool(QString::fromLatin1(kGridKey), value);
  }(container_.read(preferencesProvider), on));
}

QList<QPushButton*> WaiterOrderScreen::categoryChips() const {
  QList<QPushButton*> chips;
  for (int i = 0; i < chips_->count(); ++i) {
    // The stretch at the end of the row has no widget, so the cast gives null and it is left out.
    if (auto* chip = qobject_cast<QPushButton*>(chips_->itemAt(i)->widget())) chips << chip;
  }
  return chips;
}

QList<QPushButton*> WaiterOrderScreen::itemButtons() const {
  QList<QPushButton*> buttons;
  if (grid_) {
    // The cast needs no check because the grid is filled only with cards from `gridCard`, which
    // are push buttons.
    for (QWidget* card : cards_->cards()) buttons << static_cast<QPushButton*>(card);
    return buttons;
  }
  for (int i = 0; i < list_->count(); ++i) {
    if (auto* row = qobject_cast<QPushButton*>(list_->itemAt(i)->widget())) buttons << row;
  }
  return buttons;
}

void WaiterOrderScreen::rebuildChips() {
  clearLayout(chips_);
  auto addChip = [this](const QString& name, std::optional<std::int64_t> category) {
    auto* chip = new QPushButton(name, chips_->parentWidget());
    chip->setObjectName(QStringLiteral("waiterCategoryChip"));
    chip->setCheckable(true);
    // Two empty optionals compare equal, so "All" is checked while no category is chosen; with
    // category 3 chosen, only a chip carrying 3 is.
    chip->setChecked(category_ == category);
    setButtonKind(chip, ButtonKind::chip);
    // Queued because `rebuildChips` gets rid of the very chip that was pressed, which must finish
    // its click first. `category_` is set before the rebuild, as the new chips take their checked
    // state from it and the menu its filter.
    connect(chip, &QPushButton::clicked, this, [this, category] {
      category_ = category;
      for (QPushButton* other : categoryChips()) other->setChecked(false);
      rebuildChips();
      rebuildMenu();
    }, Qt::QueuedConnection);
    chips_->addWidget(chip);
  };
  addChip(QStringLiteral("All"), std::nullopt);
  for (const WaiterCategory& category : menu_.categories) addChip(category.name, category.id);
  chips_->addStretch(1);
}

void WaiterOrderScreen::showAlreadyOrdered() {
  // Built anew from `table_` each time, so when the loaded table arrives an opened list folds up
  // again: the new toggle starts unchecked and its lines hidden.
  clearLayout(alreadyOrdered_->layout());
  alreadyOrdered_->setVisible(!table_.lines.empty());
  if (table_.lines.empty()) return;
  auto* toggle = new QPushButton(alreadyOrdered_);
  toggle->setObjectName(QStringLiteral("waiterAlreadyOrderedToggle"));
  toggle->setText(QStringLiteral("Already ordered · ") + waiterMoney(menu_.currency, table_.total));
  toggle->setIcon(materialIcon(QStringLiteral("receipt_long"), 18, IconStyle::outlined, palette().text().color()));
  toggle->setCheckable(true);
  setButtonKind(toggle, ButtonKind::text);
  alreadyOrdered_->layout()->addWidget(toggle);
  // One widget around all the lines lets the toggle show or hide them together, and lets
  // `clearLayout` remove them, which it could not do for rows in bare layouts.
  auto* lines = new QWidget(alreadyOrdered_);
  auto* column = new QVBoxLayout(lines);
  column->setContentsMargins(8, 0, 8, 0);
  for (const WaiterTableLine& line : table_.lines) {
    auto* row = new QHBoxLayout;
    auto* quantity = new QLabel(waiterQty(line.qty) + QStringLiteral("×"), lines);
    quantity->setStyleSheet(QStringLiteral("font-weight: bold;"));
    auto* name = new QLabel(line.name, lines);
    name->setWordWrap(true);
    row->addWidget(quantity);
    row->addWidget(name, 1);
    row->addWidget(new QLabel(waiterMoney(menu_.currency, line.total), lines));
    column->addLayout(row);
  }
  lines->hide();
  alreadyOrdered_->layout()->addWidget(lines);
  connect(toggle, &QPushButton::toggled, lines, &QWidget::setVisible);
}

QPushButton* WaiterOrderScreen::listRow(const WaiterMenuItem& item) {
  auto clock = container_.read(clockProvider);
  // A tap adds a plain item at once but opens the sheet when there are add-ons to choose. A hold
  // opens the sheet for both, which is how a plain item gets a note. The handlers keep their own
  // copy of the item.
  auto* row = new WaiterHoldButton(
      clock, [this, item] { if (item.modifiers.empty()) add(item); else customize(item); },
      [this, item] { customize(item); }, this);
  row->setObjectName(QStringLiteral("waiterMenuRow"));
  row->setProperty("itemId", QVariant::fromValue(item.id));
  setButtonKind(row, ButtonKind::text);
  row->setEnabled(item.available);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(8, 6, 8, 6);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(0);
  auto* name = new QLabel(item.name, row);
  name->setObjectName(QStringLiteral("waiterItemName"));
  name->setWordWrap(true);
  auto* price = new QLabel(item.available ? waiterMoney(menu_.currency, item.price) : QStringLiteral("Out of stock"), row);
  price->setObjectName(QStringLiteral("waiterItemPrice"));
  setTextStyle(price, TextStyle::bodySmall);
  texts->addWidget(name);
  texts->addWidget(price);
  layout->addLayout(texts, 1);
  QLabel* badge = draftBadge(row);
  layout->addWidget(badge);
  auto* icon = new MaterialIcon(item.modifiers.empty() ? QStringLiteral("add") : QStringLiteral("tune"), 22,
                                IconStyle::outlined, row);
  icon->setObjectName(QStringLiteral("waiterItemIcon"));
  layout->addWidget(icon);
  // Registered so that `showCounts` can reach the badge without a rebuild. These are plain
  // pointers, good only until the next `rebuildMenu`.
  rows_.push_back({.itemId = item.id, .button = row, .badge = badge, .icon = icon});
  showCount(rows_.back());
  // A button works out its size from its own text and icon, not from a layout inside it, so the
  // height is taken from the layout once the labels are in: a hint of 60 gives 60, a hint of 30
  // gives 48.
  row->setMinimumHeight(std::max(48, layout->sizeHint().height()));
  return row;
}

QPushButton* WaiterOrderScreen::gridCard(const WaiterMenuItem& item) {
  auto clock = container_.read(clockProvider);
  // Unlike a list row, a card starts without a parent; `rebuildMenu` collects the cards and hands
  // them to the grid together.
  auto* card = new WaiterHoldButton(
      clock, [this, item] { if (item.modifiers.empty()) add(item); else customize(item); },
      [this, item] { customize(item); }, nullptr);
  card->setObjectName(QStringLiteral("waiterMenuCard"));
  card->setProperty("itemId", QVariant::fromValue(item.id));
  card->setEnabled(item.available);
  if (!item.available) {
    // The effect fades the card together with the labels in it, and the card owns it once it is
    // set.
    auto* faded = new QGraphicsOpacityEffect(card);
    faded->setOpacity(0.45);
    card->setGraphicsEffect(faded);
  }
  auto* layout = new QVBoxLayout(card);
  layout->setContentsMargins(10, 8, 10, 8);
  auto* top = new QHBoxLayout;
  auto* name = new QLabel(item.name, card);
  name->setObjectName(QStringLiteral("waiterItemName"));
  name->setWordWrap(true);
  name->setStyleSheet(QStringLiteral("font-weight: bold;"));
  // Three lines at most: at a line spacing of 18 the name gets 54 and the rest is cut, so a long
  // name cannot push the price out of the tile.
  name->setMaximumHeight(name->fontMetrics().lineSpacing() * 3);
  top->addWidget(name, 1, Qt::AlignTop);
  QLabel* badge = draftBadge(card);
  top->addWidget(badge, 0, Qt::AlignTop);
  layout->addLayout(top);
  layout->addStretch(1);
  QString priceText = QStringLiteral("Out of stock");
  if (item.available) {
    priceText = waiterMoney(menu_.currency, item.price);
    if (!item.modifiers.empty()) priceText += QStringLiteral(" · add-ons");
  }
  auto* price = new QLabel(priceText, card);
  price->setObjectName(QStringLiteral("waiterItemPrice"));
  price->setWordWrap(true);
  setTextStyle(price, TextStyle::bodySmall);
  layout->addWidget(price);
  rows_.push_back({.itemId = item.id, .button = card, .badge = badge, .icon = nullptr});
  showCount(rows_.back());
  return card;
}

// A count changes only the row's badge: the list keeps its rows and where it is scrolled to.
void WaiterOrderScreen::showCount(const MenuRow& row) {
  const double inDraft = draft_.quantityOf(row.itemId);
  row.badge->setText(waiterQty(inDraft));
  row.badge->setVisible(inDraft > 0);
  // A null icon marks a grid card. A list row swaps its icon for the badge, so at 0 the icon shows
  // and at 2 the badge does; a card has no icon to swap and turns from outlined to filled.
  if (row.icon) {
    row.icon->setVisible(inDraft <= 0);
  } else {
    setButtonKind(row.button, inDraft > 0 ? ButtonKind::filled : ButtonKind::outlined);
  }
}

void WaiterOrderScreen::showCounts() {
  for (const MenuRow& row : rows_) showCount(row);
}

void WaiterOrderScreen::rebuildMenu() {
  gridToggle_->setIcon(materialIcon(grid_ ? QStringLiteral("view_list") : QStringLiteral("grid_view"), 22,
                                    IconStyle::outlined, palette().windowText().color()));
  gridToggle_->setToolTip(grid_ ? QStringLiteral("List view") : QStringLiteral("Grid view"));
  clearLayout(list_);
  // The entries point at the rows and cards being replaced, so they go before `listRow` and
  // `gridCard` add the new ones.
  rows_.clear();
  const QString needle = search_->text().trimmed().toLower();
  std::vector<QWidget*> cards;
  int shown = 0;
  for (const WaiterMenuItem& item : menu_.items) {
    // An item must pass both filters, and an unset filter passes everything. With category 3
    // chosen and "TEA " typed, the needle is "tea", and "Iced Tea" is shown only if it belongs to
    // category 3.
    if (category_ && item.categoryId != *category_) continue;
    if (!needle.isEmpty() && !item.name.toLower().contains(needle)) continue;
    ++shown;
    if (grid_) {
      cards.push_back(gridCard(item));
    } else {
      list_->addWidget(listRow(item));
    }
  }
  // In list view the vector is empty, so the grid is handed no cards and then hidden.
  cards_->setCards(std::move(cards));
  cards_->setVisible(grid_);
  noItems_->setVisible(shown == 0);
}

void WaiterOrderScreen::showDraft() {
  // An empty draft hides the whole bar, and the text set below is then not seen. Since the bar
  // reads both `draft_` and `sending_`, a change to either has to be followed by this method.
  bottomBar_->setVisible(!draft_.empty());
  review_->setText(waiterQty(draft_.units()) + QStringLiteral(" items · ") +
                   waiterMoney(menu_.currency, draft_.total().rupees()));
  send_->setEnabled(!sending_);
  sendingSpinner_->setVisible(sending_);
  // The spinner sits at the left end of the button, so the icon is taken away while it turns.
  send_->setIcon(sending_ ? QIcon() : materialIcon(QStringLiteral("send"), 18, IconStyle::outlined, Qt::white));
}

void WaiterOrderScreen::add(const WaiterMenuItem& item, std::vector<WaiterModifier> modifiers,
                            std::optional<QString> note, int qty) {
  // Taps and the customize sheet both end here. The draft has to change first, as the two calls
  // after it only read it.
  draft_.add(item, std::move(modifiers), std::move(note), qty);
  showCounts();
  showDraft();
}

void WaiterOrderScreen::customize(const WaiterMenuItem& item) {
  // The choice comes back later, so the callback holds its own copy of the item and checks that
  // the screen is still there.
  openCustomizeSheet(this, item, menu_.currency, [self = QPointer(this), item](WaiterItemChoice choice) {
    if (self) self->add(item, std::move(choice.modifiers), std::move(choice.note), choice.quantity);
  });
}

void WaiterOrderScreen::review() {
  if (draft_.empty()) return;
  // The sheet gets `draft_` by reference and reads it as soon as `step` returns, so the step must
  // be applied to `draft_` itself and not put off.
  openReviewSheet(this, table_.name, menu_.currency, draft_,
                  {.step =
                       [self = QPointer(this)](std::size_t index, double delta) {
                         if (!self) return;
                         self->draft_.step(index, delta);
                         self->showCounts();
                         self->showDraft();
                       },
                   .send = [self = QPointer(this)] {
                     if (self) self->send();
                   }});
}

void WaiterOrderScreen::send() {
  // The send button, the review sheet and "Retry" all come through here, so the check cannot be
  // left to the disabled button: "Retry" could be pressed while another send is under way.
  if (draft_.empty() || sending_) return;
  sending_ = true;
  showDraft();
  // Lines and order id are passed by value, so the request keeps what it was started with even if
  // the draft changes meanwhile. The draft itself is not emptied here and survives a failed send.
  spawn(runSend(this, client_, table_.id, draft_.orderLines(), draft_.orderId(), onUnpair_));
}

Task<void> WaiterOrderScreen::runSend(QPointer<WaiterOrderScreen> self, std::shared_ptr<WaiterClient> client,
                                      QString tableId, std::vector<WaiterOrderLine> lines, QString orderId,
                                      std::function<void()> onUnpair) {
  try {
    const WaiterOrderResult result = co_await client->sendOrder(tableId, std::move(lines), std::move(orderId));
    if (!self) co_return;
    const QString& name = result.table.name;
    // In each of these outcomes the order counts as taken, so they all go on to close the screen;
    // only an exception leaves it open for another try. Messages that ask the waiter to do
    // something stay 8 seconds, the others 3.
    switch (result.kot) {
      case KotOutcome::printed:
        showAppSnackBar(QStringLiteral("Sent to kitchen · ") + name, kWaiterGreen, std::chrono::seconds(3));
        break;
      case KotOutcome::off:
        showAppSnackBar(QStringLiteral("Order added to ") + name, kWaiterGreen, std::chrono::seconds(3));
        break;
      case KotOutcome::unconfirmed:
        showAppSnackBar(QStringLiteral("Sent to kitchen · ") + name + kNotConfirmedOnPhone, kWaiterOrange,
                        std::chrono::seconds(8));
        break;
      case KotOutcome::failed: {
        QString message = QStringLiteral("Order saved on ") + name + QStringLiteral(", but the KOT did not print");
        if (result.kotError) message += QStringLiteral(": ") + *result.kotError;
        showAppSnackBar(message + QStringLiteral(". Tell the counter."), kWaiterOrange, std::chrono::seconds(8));
        break;
      }
    }
    // The screen closes with `sending_` still set, so the same draft cannot be sent a second time
    // on the way out.
    self->close();
    co_return;
  } catch (const WaiterApiException& error) {
    if (error.status() == 401) {
      if (self) onUnpair();
    } else if (self) {
      // The text is put together here because `error` ends with this handler, while the posted
      // function may run after it.
      const QString message = QStringLiteral("Not sent: ") + error.message();
      postToUi([message, target = self] {
        QPointer<SnackBarMessenger> messenger = scaffoldMessengerKey();
        if (!messenger) return;
        // Stays until it is dismissed or used.
        messenger->show(message, kWaiterRed, std::chrono::hours(24));
        if (SnackBar* bar = messenger->current()) {
          // The message can outlast the screen, so "Retry" holds a QPointer and does nothing once
          // the screen is gone. Otherwise it starts a normal send of the draft as it then stands.
          bar->setAction(QStringLiteral("Retry"), [target] {
            if (target) target->send();
          });
        }
      });
    }
  } catch (const std::exception&) {
    // Nothing to tell the waiter beyond the button coming back.
  }
  // Reached only after a failure. The screen is checked once more because `onUnpair` may have
  // taken it down; if it is still there, clearing `sending_` lets the button and "Retry" work
  // again.
  if (self) {
    self->sending_ = false;
    self->showDraft();
  }
}

void WaiterOrderScreen::close() {
  // Going back, a confirmed discard and a finished send can each ask to close, one after another,
  // yet the listener is told once.
  if (closed_) return;
  closed_ = true;
  emit closed();
}

void WaiterOrderScreen::goBack() {
  if (closed_) return;
  // With nothing in the draft there is nothing to lose, so the question is asked only when there
  // are unsent items.
  if (draft_.empty()) {
    close();
    return;
  }
  spawn(confirmDiscard(this));
}

Task<void> WaiterOrderScreen::confirmDiscard(QPointer<WaiterOrderScreen> self) {
  const bool discard = co_await askToConfirm(
      self, {.objectName = QStringLiteral("waiterDiscardDialog"),
             .title = QStringLiteral("Discard this order?"),
             .text = QStringLiteral("The items you added haven't been sent to the kitchen."),
             .confirm = QStringLiteral("Discard"),
             .cancel = QStringLiteral("Keep")});
  // A send may finish while the question is open. If the screen was deleted, the QPointer is null;
  // if it has only closed, `close` does nothing more.
  if (discard && self) self->close();
}

void WaiterOrderScreen::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
    goBack();
    // Returning without the base class leaves the event accepted, so the key does not travel on to
    // the parent widgets and act a second time there.
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace morvado
