/*
 * Builds the register's item catalogue and keeps it in step with the providers it listens to. The
 * search field and the tabs change the query or the selected category; showItems then reads the
 * current state afresh and picks one page: spinner, message, empty note or cards. A search goes
 * through showMatches and a plain tab through the category's items, and both end in showCards,
 * which fills the model. The subscriptions for items and matches are replaced as the selection
 * changes, and a tap on a card starts the add flow as a task of its own.
 */
#include "features/billing/presentation/item_grid.h"

#include "core/l10n/currency_notifier.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/theme_mode_notifier.h"
#include "core/widgets/theme_roles.h"
#include "features/billing/data/add_item_to_billing_cart.h"
#include "features/billing/data/billing_register_state.h"
#include "features/billing/data/billing_price_resolver.h"
#include "features/billing/presentation/item_grid_model.h"
#include "features/billing/presentation/register_dialogs.h"
#include "features/inventory/data/catalogue_providers.h"
#include "features/inventory/data/catalogue_search.h"
#include "features/settings/data/shop_profile_notifier.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStackedWidget>
#include <QScrollBar>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace morvado {

namespace {

constexpr int kGridCompactBelow = 840;
constexpr int kMargin = 12;
constexpr int kBandHeight = 48;
constexpr QRgb kMutedLight = 0xFF555A91;
constexpr QRgb kMutedDark = 0xFF94A3B8;

// These values double as the page indexes of area_, so the insertWidget calls in the constructor
// must follow this order.
enum Page { loadingPage, messagePage, emptyPage, cardsPage };

// The cards look the same in a window that is not active: a dialog opening
// over the register (the bill's PDF offer after every pay) repaints none.
class CardListView : public QListView {
 public:
  using QListView::QListView;

 protected:
  // The base class answers these two events by updating the whole viewport; returning early skips
  // that, and other events pass through.
  bool viewportEvent(QEvent* event) override {
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate) return false;
    return QListView::viewportEvent(event);
  }
};

}  // namespace

// A full-width card is 132 by 165 in a window of 839 and 160 by 235 in one of 840.
CardShape cardShapeForWindowWidth(int windowWidth) {
  return windowWidth < kGridCompactBelow ? CardShape{132, 0.8} : CardShape{160, 0.68};
}

// Creates the widgets first and connects them afterwards, because the callbacks use the tabs, the
// pages, the model and the delegate without checking that they exist.
ItemGrid::ItemGrid(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
  setObjectName(QStringLiteral("itemGrid"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 8, 0, 0);
  column->setSpacing(4);

  search_ = new QLineEdit(this);
  search_->setObjectName(QStringLiteral("gridSearch"));
  search_->setPlaceholderText(QStringLiteral("Search items…"));
  search_->setFixedHeight(40);
  search_->addAction(materialIcon(QStringLiteral("search"), 18, IconStyle::outlined, palette().color(QPalette::PlaceholderText)),
                     QLineEdit::LeadingPosition);
  // A child of the search field outside any layout, so resizeEvent has to place it.
  clear_ = new QToolButton(search_);
  clear_->setObjectName(QStringLiteral("gridSearchClear"));
  clear_->setAutoRaise(true);
  clear_->setCursor(Qt::ArrowCursor);
  clear_->setIcon(materialIcon(QStringLiteral("close"), 16, IconStyle::filled, palette().color(QPalette::WindowText)));
  clear_->hide();
  auto* searchRow = new QHBoxLayout;
  searchRow->setContentsMargins(kMargin, 0, kMargin, 0);
  searchRow->addWidget(search_);
  column->addLayout(searchRow);

  categoryBand_ = new QWidget(this);
  categoryBand_->setObjectName(QStringLiteral("categoryBand"));
  categoryBand_->setFixedHeight(kBandHeight);
  auto* bandRow = new QHBoxLayout(categoryBand_);
  bandRow->setContentsMargins(kMargin, 0, kMargin, 0);
  tabs_ = new QTabBar(categoryBand_);
  tabs_->setObjectName(QStringLiteral("categoryTabs"));
  tabs_->setExpanding(false);
  tabs_->setUsesScrollButtons(true);
  tabs_->setDrawBase(false);
  auto* busy = new CircularProgressIndicator(18, 2, categoryBand_);
  busy->setObjectName(QStringLiteral("categoriesLoading"));
  bandRow->addWidget(tabs_);
  bandRow->addWidget(busy, 0, Qt::AlignCenter);
  bandRow->addStretch();
  column->addWidget(categoryBand_);
  more_ = new QLabel(this);
  more_->setObjectName(QStringLiteral("gridMoreMatches"));
  more_->setText(QStringLiteral("Showing the first %1 matches: type more to narrow the search.").arg(kCatalogueSearchLimit));
  more_->setWordWrap(true);
  more_->setContentsMargins(kMargin, 0, kMargin, 0);
  setTextStyle(more_, TextStyle::bodySmall);
  more_->hide();
  column->addWidget(more_);

  area_ = new QStackedWidget(this);
  auto* loading = new QWidget(area_);
  auto* loadingColumn = new QVBoxLayout(loading);
  loadingColumn->addWidget(new CircularProgressIndicator(36, 4, loading), 0, Qt::AlignCenter);
  message_ = new QLabel(area_);
  message_->setObjectName(QStringLiteral("gridMessage"));
  message_->setAlignment(Qt::AlignCenter);
  message_->setWordWrap(true);
  empty_ = new QWidget(area_);
  auto* emptyColumn = new QVBoxLayout(empty_);
  emptyColumn->addStretch();
  emptyColumn->addWidget(new MaterialIcon(QStringLiteral("inventory_2"), 64, IconStyle::outlined, empty_), 0,
                         Qt::AlignHCenter);
  auto* emptyText = new QLabel(QStringLiteral("No items found"), empty_);
  emptyText->setObjectName(QStringLiteral("gridEmptyText"));
  setTextStyle(emptyText, TextStyle::bodyLarge);
  emptyColumn->addWidget(emptyText, 0, Qt::AlignHCenter);
  emptyColumn->addStretch();
  view_ = new CardListView(area_);
  view_->setObjectName(QStringLiteral("itemCards"));
  view_->setViewMode(QListView::IconMode);
  view_->setMovement(QListView::Static);
  view_->setResizeMode(QListView::Adjust);
  view_->setFlow(QListView::LeftToRight);
  view_->setWrapping(true);
  view_->setUniformItemSizes(true);
  view_->setSelectionMode(QAbstractItemView::NoSelection);
  view_->setFrameShape(QFrame::NoFrame);
  view_->setMouseTracking(true);
  view_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  view_->viewport()->setAutoFillBackground(false);
  // Each grid cell already carries a gap after its card, so the right and bottom padding is
  // smaller by that gap and the margins come out even.
  view_->setStyleSheet(QStringLiteral("QListView { background: transparent; padding: %1px %2px %2px %1px; }").arg(kMargin).arg(kMargin - kItemGridGap));
  model_ = new ItemGridModel(view_);
  delegate_ = new ItemCardDelegate(container_.read(itemPictureCacheProvider), view_);
  view_->setModel(model_);
  view_->setItemDelegate(delegate_);
  area_->insertWidget(loadingPage, loading);
  area_->insertWidget(messagePage, message_);
  area_->insertWidget(emptyPage, empty_);
  area_->insertWidget(cardsPage, view_);
  column->addWidget(area_, 1);

  // The query provider holds the search text. The field writes to it here, and the listener on
  // that provider redraws the items.
  connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
    clear_->setVisible(!text.isEmpty());
    container_.notifier(billingSearchQueryProvider)->set(text);
  });
  // Clearing a field that is already empty emits no textChanged, so the query is set here as well.
  connect(clear_, &QToolButton::clicked, this, [this] {
    search_->clear();
    container_.notifier(billingSearchQueryProvider)->set(QString());
  });
  // tabBarClicked also fires for the tab that is already current. That matters when the selected
  // category is gone: "All Items" is then current without being selected, and a click on it must
  // still take effect. A click beside the tabs gives -1.
  connect(tabs_, &QTabBar::tabBarClicked, this, [this](int index) {
    if (index < 0) return;
    // "All Items" carries no tab data, so its invalid QVariant becomes nullopt, which stands for
    // the whole catalogue.
    const QVariant id = tabs_->tabData(index);
    selectCategory(id.isValid() ? std::optional<std::int64_t>(id.value<qint64>()) : std::nullopt);
  });
  connect(view_, &QListView::clicked, this, &ItemGrid::addItem);

  keepUntilDestroyed(this, container_.listen(
                               allCategoriesProvider,
                               [this](const AsyncValue<std::vector<Category>>&) { showCategories(); }, true));
  keepUntilDestroyed(this, container_.listen(billingSearchQueryProvider, [this](const QString& query) {
                       // A query set from elsewhere is copied into the field. The comparison ends
                       // the round trip when the change came from the field itself, and leaves the
                       // cursor where the user is typing.
                       if (search_->text() != query) search_->setText(query);
                       showItems();
                     }));
  keepUntilDestroyed(this,
                     container_.listen(billingPriceResolverProvider, [this](const BillingPriceResolver&) { showItems(); }));
  keepUntilDestroyed(this, container_.listen(currencyFormatterProvider, [this](const CurrencyFormatter&) { showItems(); }));
  keepUntilDestroyed(this, container_.listen(shopProfileProvider, [this](const ShopProfile&) { showItems(); }));
  // The tabs' style sheet and the cards' look both hold colours picked for one theme, so both are
  // built again.
  keepUntilDestroyed(this, container_.listen(themeModeProvider, [this](bool) {
                       showCategories();
                       showItems();
                     }));
  // A card's picture arrives after its first paint.
  keepUntilDestroyed(
      this, container_.read(itemPictureCacheProvider)->listen([this](const QString&) { view_->viewport()->update(); }));
  watchItems();
}

ItemGrid::~ItemGrid() = default;

const std::vector<Item>& ItemGrid::shownItems() const { return model_->items(); }

// Empty on the loading page too, so an empty answer alone does not mean that cards are showing.
QString ItemGrid::messageText() const {
  switch (area_->currentIndex()) {
    case messagePage:
      return message_->text();
    case emptyPage:
      return QStringLiteral("No items found");
    default:
      return {};
  }
}

// isHidden reports the label's own hidden state, so the answer is right even while the grid itself
// is not on screen.
QString ItemGrid::moreMatchesText() const { return more_->isHidden() ? QString() : more_->text(); }

void ItemGrid::selectCategory(std::optional<std::int64_t> categoryId) {
  selected_ = categoryId;
  // A search depends on text and category, but searching_ remembers just the text. Forgetting it
  // makes showMatches subscribe again under the new category although the text is unchanged.
  searching_.reset();
  showCategories();
  watchItems();
}

// Assigning to items_ replaces the subscription to the previously selected category. Call it after
// selected_ has changed, since the provider is chosen from that value.
void ItemGrid::watchItems() {
  items_ = container_.listen(
      itemsByCategoryProvider(selected_), [this](const AsyncValue<std::vector<Item>>&) { showItems(); }, true);
}

void ItemGrid::showCategories() {
  const AsyncValue<std::vector<Category>>& loaded = container_.read(allCategoriesProvider);
  categories_ = loaded.valueOr({});
  // The spinner is for the first load; during a reload that still has a value the tabs stay in
  // place.
  categoryBand_->findChild<CircularProgressIndicator*>()->setVisible(loaded.isLoading() && !loaded.hasValue());
  tabs_->setVisible(loaded.hasValue());
  const bool dark = container_.read(themeModeProvider);
  // Removing and adding tabs shifts the current index, which would emit currentChanged several
  // times over; the blocker holds the signals back until this method returns.
  const QSignalBlocker quiet(tabs_);
  while (tabs_->count() > 0) tabs_->removeTab(0);
  tabs_->addTab(QStringLiteral("All Items"));
  // The tab to highlight, or -1 while the selected category has not been found. With category 7
  // selected and categories 3 and 7 loaded, it ends at 2, as "All Items" takes index 0.
  int current = selected_ ? -1 : 0;
  for (const Category& category : categories_) {
    const int index = tabs_->addTab(category.name);
    tabs_->setTabData(index, QVariant::fromValue<qint64>(category.id));
    if (selected_ == category.id) current = index;
  }
  const QString accent = AppTheme::primaryFor(dark).name(QColor::HexArgb);
  const QString muted = QColor::fromRgba(dark ? kMutedDark : kMutedLight).name(QColor::HexArgb);
  // No tab is highlighted when the selected category is gone.
  const QString selectedRule =
      current >= 0 ? QStringLiteral("QTabBar::tab:selected { color: %1; font-weight: 700; border-bottom: 3px solid %1; }")
                         .arg(accent)
                   : QStringLiteral("QTabBar::tab:selected { color: %1; font-weight: 500; border-bottom: 3px solid transparent; }")
                         .arg(muted);
  tabs_->setStyleSheet(QStringLiteral("QTabBar::tab { background: transparent; border: none; padding: 12px 14px 9px 14px;"
                                      " color: %1; font-weight: 500; border-bottom: 3px solid transparent; } ")
                           .arg(muted) +
                       selectedRule);
  // A tab bar with tabs keeps one of them current, so a missing category falls back to index 0,
  // where the muted rule above makes it look unselected.
  tabs_->setCurrentIndex(std::max(current, 0));
}

// Serves the listeners for items, matches, prices, currency, shop profile and theme alike. It
// reads the state itself instead of taking their arguments, so it can be called after any change.
void ItemGrid::showItems() {
  const QString search = container_.read(billingSearchQueryProvider);
  if (!search.isEmpty()) {
    showMatches(search);
    return;
  }
  // With the search over, its subscription is let go and its text forgotten, so typing the same
  // text again subscribes anew. The search index stays subscribed.
  searching_.reset();
  matches_ = {};
  more_->hide();
  const AsyncValue<std::vector<Item>>& loaded = container_.read(itemsByCategoryProvider(selected_));
  // Errors are checked before values, so a failed load shows its message even if an older value is
  // still held.
  if (loaded.hasError()) {
    message_->setText(QStringLiteral("Error: ") + loaded.errorText());
    area_->setCurrentIndex(messagePage);
    return;
  }
  if (!loaded.hasValue()) {
    area_->setCurrentIndex(loadingPage);
    return;
  }
  // An empty shownSearch_ makes the next search begin with the loading page instead of leaving
  // this tab's cards up as if they were matches.
  shownSearch_.clear();
  showCards(*loaded.value());
}

// The cards of the last search stay until the next one's matches arrive, so typing never flashes an empty grid.
void ItemGrid::showMatches(const QString& text) {
  const CatalogueSearch search{.text = text, .categoryId = selected_};
  if (!searchIndex_.active()) {
    // The callback is empty because holding the subscription is the point; redrawing is left to
    // the matches' own listener.
    searchIndex_ = container_.listen(catalogueSearchIndexProvider,
                                     [](const AsyncValue<std::shared_ptr<const CatalogueSearchIndex>>&) {});
  }
  // showItems also runs for price, currency or theme changes during a search; the comparison keeps
  // the running subscription then. The text is stored before listening, so a callback arriving
  // during the call would not subscribe a second time.
  if (searching_ != text) {
    searching_ = text;
    matches_ = container_.listen(catalogueMatchesProvider(search),
                                 [this](const AsyncValue<CatalogueMatches>&) { showItems(); });
  }
  const AsyncValue<CatalogueMatches>& found = container_.read(catalogueMatchesProvider(search));
  if (found.hasError()) {
    message_->setText(QStringLiteral("Error: ") + found.errorText());
    area_->setCurrentIndex(messagePage);
    more_->hide();
    return;
  }
  if (!found.hasValue()) {
    // With the matches of "te" showing, typing "tea" leaves them up until the new ones arrive; the
    // spinner is for a search with no earlier matches to keep.
    if (shownSearch_.isEmpty()) area_->setCurrentIndex(loadingPage);
    return;
  }
  shownSearch_ = text;
  more_->setVisible(found.value()->more);
  showCards(found.value()->items);
}

// The look is gathered anew on each call, which is how a changed price rule, currency, stock
// setting or theme reaches the cards.
void ItemGrid::showCards(std::vector<Item> items) {
  ItemCardLook look{.price = container_.read(billingPriceResolverProvider),
                    .money = container_.read(currencyFormatterProvider),
                    .showStock = container_.read(shopProfileProvider).isStockEnabled,
                    .dark = container_.read(themeModeProvider)};
  model_->show(std::move(items), std::move(look));
  // The list was moved into the model above, so emptiness is asked of the model and not of the
  // parameter.
  area_->setCurrentIndex(model_->items().empty() ? emptyPage : cardsPage);
}

void ItemGrid::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Keeps the button 6 pixels from the field's right edge and centred: a 24 pixel high button in
  // the 40 pixel field sits at 8.
  clear_->move(search_->width() - clear_->sizeHint().width() - 6, (search_->height() - clear_->sizeHint().height()) / 2);
  layOutCards();
}

// Fits the cards to the grid's width, while the whole window's width picks their shape. The scroll
// bar's width is set aside even when no bar shows, so cards do not change size when it appears.
void ItemGrid::layOutCards() {
  const CardShape shape = cardShapeForWindowWidth(window()->width());
  const int available = std::max(1, width() - 2 * kMargin - view_->verticalScrollBar()->sizeHint().width());
  // Rounding up gives enough columns that no card needs to exceed the maximum. With 560 available,
  // a gap of 10 and a maximum of 160, 570 / 170 rounds up to 4 columns, and (560 - 30) / 4 makes
  // cards 132 wide.
  const int columns = std::max(1, static_cast<int>(std::ceil(double(available + kItemGridGap) / (shape.maxWidth + kItemGridGap))));
  cardWidth_ = std::min(shape.maxWidth, (available - (columns - 1) * kItemGridGap) / columns);
  const QSize card(cardWidth_, static_cast<int>(std::lround(cardWidth_ / shape.aspect)));
  // The delegate's card size and the view's grid size must change together, or the cards would
  // overlap or drift apart.
  delegate_->setCardSize(card);
  view_->setGridSize(card + QSize(kItemGridGap, kItemGridGap));
}

void ItemGrid::addItem(const QModelIndex& index) {
  if (!index.isValid() || index.row() >= static_cast<int>(model_->items().size())) return;
  // Copied out of the model before the task starts, because showCards may replace the model's list
  // while the add flow is waiting on its prompts.
  const Item item = model_->items()[static_cast<std::size_t>(index.row())];
  spawn(addItemToBillingCart(registerAddItemPrompts(window(), container_), &container_, item));
}

}  // namespace morvado
