/*
 * Builds the stock page once and then refreshes its parts from providers. New items replace items_
 * and the places in tracked_, after which showFigures recomputes the totals and chip counts and
 * showCards filters the places and hands them to the card model. Search, category and status
 * changes go to showCards alone, since the figures don't depend on them. tracked_ holds indexes
 * into items_, so the two must change together. The listeners are added last because their
 * callbacks use the widgets, the chips and the model.
 */
#include "features/inventory/presentation/stock_levels_tab.h"

#include "core/l10n/currency_notifier.h"
#include "core/utils/subscription.h"
#include "core/widgets/card.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/theme_mode_notifier.h"
#include "core/widgets/theme_roles.h"
#include "domain/sell_unit.h"
#include "features/inventory/data/stock_screen_queries.h"
#include "features/inventory/data/stock_status.h"
#include "features/inventory/presentation/stock_card_list.h"
#include "core/widgets/stock_colors.h"
#include "features/settings/data/shop_profile_notifier.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace morvado {

namespace {

// These captions are also the keys of figures_, and showFigures picks them by position, so a
// change of order here must be matched there.
const QString kFigureNames[] = {QStringLiteral("Tracked items"), QStringLiteral("Low stock"),
                                QStringLiteral("Out of stock"), QStringLiteral("Value at cost"),
                                QStringLiteral("Value at price")};

// Setting a style sheet replaces the old one whole, so size and weight are repeated with each
// colour. No colour leaves the text in the theme's own.
QString figureStyle(const std::optional<QColor>& colour) {
  return QStringLiteral("font-size: 20px; font-weight: 700; ") + (colour ? textColourStyle(*colour) : QString());
}

// The constructor names the chips with this and chip() finds them by it, so both sides must go
// through the same function.
QString chipName(StockFilter filter) {
  switch (filter) {
    case StockFilter::low:
      return QStringLiteral("chip_low");
    case StockFilter::out:
      return QStringLiteral("chip_out");
    default:
      return QStringLiteral("chip_all");
  }
}

// A figure's tile; its "figureValue" label is set as the figures change.
QWidget* figureTile(const QString& label, QWidget* parent) {
  auto* tile = new QWidget(parent);
  tile->setObjectName(QStringLiteral("figure_") + label);
  auto* column = new QVBoxLayout(tile);
  column->setContentsMargins(4, 4, 4, 4);
  column->setSpacing(2);
  auto* shown = new QLabel(tile);
  // The five tiles share this name. That works because the constructor searches inside one tile at
  // a time.
  shown->setObjectName(QStringLiteral("figureValue"));
  shown->setStyleSheet(figureStyle(std::nullopt));
  auto* caption = new QLabel(label, tile);
  setTextStyle(caption, TextStyle::bodySmall);
  // Captions wrap, so the five figures fit a compact window.
  caption->setWordWrap(true);
  caption->setAlignment(Qt::AlignHCenter);
  column->addWidget(shown, 0, Qt::AlignHCenter);
  column->addWidget(caption);
  return tile;
}

}  // namespace

StockLevelsTab::StockLevelsTab(ProviderContainer& container, StockFilter filter, ItemAction adjust, ItemAction history,
                               QWidget* parent)
    : QWidget(parent), container_(container), filter_(filter) {
  setObjectName(QStringLiteral("stockLevelsTab"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  outer->addWidget(scroll);
  auto* page = new QWidget(scroll);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(10);

  notice_ = new QFrame(page);
  notice_->setObjectName(QStringLiteral("stockOffNotice"));
  notice_->setStyleSheet(
      QStringLiteral("#stockOffNotice { background: rgba(237, 137, 54, 0.12); border: 1px solid rgba(237, 137, 54, "
                     "0.4); border-radius: 12px; }"));
  auto* noticeRow = new QHBoxLayout(notice_);
  auto* info = new MaterialIcon(QStringLiteral("info"), 22, IconStyle::outlined, notice_);
  info->setColor(kStockOrange);
  auto* noticeTexts = new QVBoxLayout;
  auto* noticeTitle = new QLabel(QStringLiteral("Stock tracking is turned off in Shop profile"), notice_);
  noticeTitle->setStyleSheet(QStringLiteral("font-weight: 600;"));
  auto* noticeText =
      new QLabel(QStringLiteral("Stock is still recorded here, but inventory screens hide it."), notice_);
  noticeText->setWordWrap(true);
  noticeTexts->addWidget(noticeTitle);
  noticeTexts->addWidget(noticeText);
  noticeRow->addWidget(info, 0, Qt::AlignTop);
  noticeRow->addLayout(noticeTexts, 1);
  column->addWidget(notice_);

  auto* figures = new Card(page);
  auto* figureRow = new QHBoxLayout(figures);
  figureRow->setContentsMargins(12, 12, 12, 12);
  for (const QString& name : kFigureNames) {
    QWidget* tile = figureTile(name, figures);
    figureRow->addWidget(tile);
    // The label is kept here so that later updates need no search through the widget tree.
    figures_[name] = tile->findChild<QLabel*>(QStringLiteral("figureValue"));
  }
  column->addWidget(figures);

  auto* controls = new QHBoxLayout;
  search_ = new QLineEdit(page);
  search_->setObjectName(QStringLiteral("stockSearch"));
  search_->setPlaceholderText(QStringLiteral("Search name or code"));
  search_->addAction(
      materialIcon(QStringLiteral("search"), 18, IconStyle::filled, palette().color(QPalette::PlaceholderText)),
      QLineEdit::LeadingPosition);
  category_ = new QComboBox(page);
  category_->setObjectName(QStringLiteral("stockCategory"));
  // The entry has no data, which showCards reads as no category. showCategories adds it again
  // whenever it rebuilds the box.
  category_->addItem(QStringLiteral("All categories"));
  controls->addWidget(search_, 1);
  controls->addWidget(category_);
  column->addLayout(controls);

  auto* chips = new QHBoxLayout;
  // A button group is exclusive by default, so checking one chip unchecks the others.
  auto* group = new QButtonGroup(this);
  for (const StockFilter each : {StockFilter::all, StockFilter::low, StockFilter::out}) {
    auto* chip = new QPushButton(page);
    chip->setObjectName(chipName(each));
    chip->setCheckable(true);
    // The filter given to the constructor decides which chip starts out checked.
    chip->setChecked(each == filter_);
    setButtonKind(chip, ButtonKind::chip);
    group->addButton(chip);
    connect(chip, &QPushButton::clicked, this, [this, each] { setFilter(each); });
    chips->addWidget(chip);
  }
  chips->addStretch();
  column->addLayout(chips);

  empty_ = new QLabel(page);
  empty_->setObjectName(QStringLiteral("stockEmpty"));
  empty_->setAlignment(Qt::AlignCenter);
  untracked_ = new QLabel(page);
  untracked_->setObjectName(QStringLiteral("stockUntracked"));
  setTextStyle(untracked_, TextStyle::bodySmall);
  setTextStyle(empty_, TextStyle::bodyMedium);
  column->addWidget(empty_);
  column->addWidget(untracked_);
  // The page scrolls; the list is as tall as its cards and paints only those in sight.
  cards_ = new QListView(page);
  cards_->setObjectName(QStringLiteral("stockCards"));
  cards_->setFrameShape(QFrame::NoFrame);
  // The view is given the full height of its cards in showCards, so it has nothing to scroll
  // itself; the outer area does that.
  cards_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  cards_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The rows share one height, so the view can measure one card instead of every one in a long
  // list.
  cards_->setUniformItemSizes(true);
  cards_->setSelectionMode(QAbstractItemView::NoSelection);
  cards_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  cards_->setFocusPolicy(Qt::NoFocus);
  // Without tracking, mouse moves reach the view only while a button is held down.
  cards_->setMouseTracking(true);
  cards_->viewport()->setCursor(Qt::PointingHandCursor);
  // Lets the page's background show between the cards.
  cards_->viewport()->setAutoFillBackground(false);
  model_ = new StockCardModel(cards_);
  cards_->setModel(model_);
  cards_->setItemDelegate(new StockCardDelegate(std::move(adjust), std::move(history), cards_));
  column->addWidget(cards_);
  column->addStretch();
  // The page gets its layout before the scroll area takes it; a layout added afterwards would
  // leave the page unseen.
  scroll->setWidget(page);

  // showCards takes no arguments, so the new text or index is dropped and the widgets are read
  // afresh.
  connect(search_, &QLineEdit::textChanged, this, &StockLevelsTab::showCards);
  connect(category_, &QComboBox::currentIndexChanged, this, &StockLevelsTab::showCards);
  keepUntilDestroyed(this, container_.listen(
                               stockItemsProvider,
                               [this](const AsyncValue<StockItems>& value) {
                                 // A loading or error state without a value keeps the last items
                                 // on screen rather than blanking the page.
                                 if (const StockItems* items = value.value()) items_ = *items;
                                 // Must come before both calls below: old places used with a new,
                                 // shorter list could point past its end.
                                 tracked_ = trackedPlaces(*items_);
                                 showFigures();
                                 showCards();
                               },
                               true));
  keepUntilDestroyed(this, container_.listen(
                               allCategoriesProvider,
                               [this](const AsyncValue<std::vector<Category>>& value) {
                                 // Without a value the box falls back to "All categories" alone,
                                 // and the list is then no longer narrowed by category.
                                 categories_ = value.valueOr({});
                                 showCategories();
                               },
                               true));
  // showFigures also sets the visibility of the notice, which depends on the shop profile. The
  // cards don't use the profile.
  keepUntilDestroyed(this, container_.listen(shopProfileProvider, [this](const ShopProfile&) { showFigures(); }));
  // Both the totals and the cards hold a formatter, so a change of currency must refresh the two.
  keepUntilDestroyed(this, container_.listen(currencyFormatterProvider, [this](const CurrencyFormatter&) {
                       showFigures();
                       showCards();
                     }));
  // The cards are painted with a dark flag handed to the model, so a theme change has to pass them
  // a new one.
  keepUntilDestroyed(this, container_.listen(themeModeProvider, [this](bool) { showCards(); }));
}

QPushButton* StockLevelsTab::chip(StockFilter filter) const { return findChild<QPushButton*>(chipName(filter)); }

// isHidden() tells whether the label itself was hidden, so the answer is also right while the
// whole tab is off screen, when isVisible() would be false. untrackedText relies on the same.
QString StockLevelsTab::emptyText() const { return empty_->isHidden() ? QString() : empty_->text(); }

QString StockLevelsTab::untrackedText() const { return untracked_->isHidden() ? QString() : untracked_->text(); }

QString StockLevelsTab::figure(const QString& name) const {
  const auto found = figures_.find(name);
  // An unknown caption gives an empty string, where at() in showFigures would throw.
  return found != figures_.end() ? found->second->text() : QString();
}

// Returns copies read back from the model, so the result is what the list really shows and stays
// valid after the next refresh.
std::vector<Item> StockLevelsTab::shownItems() const {
  std::vector<Item> shown;
  for (int row = 0; row < model_->rowCount(); ++row) shown.push_back(model_->itemAt(row));
  return shown;
}

int StockLevelsTab::shownCount() const { return model_->rowCount(); }

void StockLevelsTab::setFilter(StockFilter filter) {
  filter_ = filter;
  // Needed when the filter is set from code rather than by a click. setChecked does not emit
  // clicked, so this cannot call setFilter again.
  chip(filter)->setChecked(true);
  showCards();
}

void StockLevelsTab::showCategories() {
  // Read before clear(), which would lose the choice.
  const QVariant chosen = category_->currentData();
  // Clearing and refilling moves the current index several times, and each move would run
  // showCards on a half-filled box. With signals blocked it runs once, at the end.
  const QSignalBlocker quiet(category_);
  category_->clear();
  category_->addItem(QStringLiteral("All categories"));
  for (const Category& each : categories_) category_->addItem(each.name, QVariant::fromValue<qint64>(each.id));
  const int index = chosen.isValid() ? category_->findData(chosen) : 0;
  // findData gives -1 when the chosen category has gone, and max turns that into 0, "All
  // categories".
  category_->setCurrentIndex(std::max(index, 0));
  showCards();
}

// The figures and the chips' counts cover every tracked item, whatever the list shows.
void StockLevelsTab::showFigures() {
  std::size_t lowCount = 0;
  std::size_t outCount = 0;
  double atCost = 0;
  double atPrice = 0;
  for (const std::uint32_t place : tracked_) {
    const Item& item = (*items_)[place];
    // The two tests are counted separately, so an item that passes both adds to both counts.
    if (isLowStock(item)) ++lowCount;
    if (isOutOfStock(item)) ++outCount;
    // Stock at or below zero is worth nothing here. Were it not skipped, a quantity of -2 at a
    // cost of 5 would take 10 off the value of the other items.
    if (item.stockQty <= 0) continue;
    // An item without a cost price adds nothing at cost but still counts at price: 3 pieces priced
    // at 10 add 0 and 30.
    atCost += item.stockQty * item.costPrice.value_or(0);
    atPrice += item.stockQty * item.price;
  }
  const CurrencyFormatter& money = container_.read(currencyFormatterProvider);
  notice_->setVisible(!container_.read(shopProfileProvider).isStockEnabled);
  const auto show = [this](const QString& name, const QString& value, std::optional<QColor> colour) {
    // at() finds every name because the constructor filled the map from the same array.
    QLabel* shown = figures_.at(name);
    shown->setText(value);
    setStyleSheetIfChanged(shown, figureStyle(colour));
  };
  show(kFigureNames[0], QString::number(tracked_.size()), std::nullopt);
  // The colour is a warning, so it is dropped again when the count returns to zero.
  show(kFigureNames[1], QString::number(lowCount), lowCount > 0 ? std::optional(kStockOrange) : std::nullopt);
  show(kFigureNames[2], QString::number(outCount), outCount > 0 ? std::optional(kStockRed) : std::nullopt);
  show(kFigureNames[3], money.format(atCost), std::nullopt);
  show(kFigureNames[4], money.format(atPrice), std::nullopt);
  chip(StockFilter::all)->setText(QStringLiteral("All"));
  chip(StockFilter::low)->setText(QStringLiteral("Low (%1)").arg(lowCount));
  chip(StockFilter::out)->setText(QStringLiteral("Out (%1)").arg(outCount));
}

void StockLevelsTab::showCards() {
  const QVariant category = category_->currentData();
  // The list holds places rather than items, so typing in the search copies no items.
  std::vector<std::uint32_t> shown =
      filterStockItems(*items_, tracked_, filter_, search_->text(),
                       category.isValid() ? std::optional<std::int64_t>(category.value<qint64>()) : std::nullopt);
  empty_->setHidden(!shown.empty());
  // Tells a shop with nothing to list from a search or filter that is too narrow. The text is set
  // even while the label is hidden.
  empty_->setText(tracked_.empty() ? QStringLiteral("No items with tracked stock yet.")
                                   : QStringLiteral("No items match."));
  // tracked_ has one place for each item without unlimited stock, so the difference is the number
  // left out: 50 items with 47 tracked gives 3.
  const std::size_t untracked = items_->size() - tracked_.size();
  untracked_->setHidden(untracked == 0);
  untracked_->setText(QStringLiteral("%1 item(s) have unlimited stock and are not listed.").arg(untracked));
  // The model gets the item list along with the places, so the indexes it holds match the list it
  // reads them from.
  model_->show(items_, std::move(shown),
               {.money = container_.read(currencyFormatterProvider), .dark = container_.read(themeModeProvider)});
  // Must follow show(), as it uses the new row count. With rows of 80 pixels, 5 cards make the
  // view 400 high, and no cards make it 0.
  cards_->setFixedHeight(model_->rowCount() * StockCardDelegate::rowHeight(cards_->font()));
}

}  // namespace morvado
