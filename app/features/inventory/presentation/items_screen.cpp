/*
 * Runs the products screen: category choice, search, toolbar, table and reorder mode over data
 * that lives in providers. Watches on those providers and the user's input end in a few refresh
 * methods, which read the present state again instead of patching what is shown. refreshTable()
 * decides which page of the stack is visible, and showRows() fills the model and lays out the
 * columns. Longer work runs in coroutines that hold the screen by QPointer and must check it after
 * a wait before touching it.
 */
#include "features/inventory/presentation/items_screen.h"

#include "core/l10n/currency_notifier.h"
#include "core/onboarding/spotlight_tour.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_mode_notifier.h"
#include "core/widgets/theme_roles.h"
#include "features/inventory/data/catalogue_providers.h"
#include "features/inventory/data/db_seeder.h"
#include "features/inventory/data/item_delete.h"
#include "features/inventory/data/item_order.h"
#include "features/inventory/data/items_screen_queries.h"
#include "features/inventory/data/stock_screen_queries.h"
#include "features/inventory/presentation/bulk_label_print_dialog.h"
#include "features/inventory/presentation/category_panel.h"
#include "features/inventory/presentation/inventory_import_sheet.h"
#include "features/inventory/presentation/item_bulk_flows.h"
#include "features/inventory/presentation/item_editor.h"
#include "features/inventory/presentation/item_export_menu_button.h"
#include "features/inventory/presentation/item_picture_cache.h"
#include "features/inventory/presentation/item_reorder.h"
#include "features/inventory/presentation/item_row_actions.h"
#include "features/inventory/presentation/items_table_delegate.h"
#include "features/inventory/presentation/items_table_model.h"
#include "features/inventory/presentation/label_print_dialog.h"
#include "features/inventory/presentation/sample_catalog_flows.h"
#include "core/widgets/stock_colors.h"
#include "features/inventory/presentation/stock_shot_catalogue.h"
#include "features/settings/data/shop_profile_notifier.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QVBoxLayout>

namespace morvado {

namespace {

// Compared with the width of the whole screen: from here on the sidebar is shown, below it the
// chip bar.
constexpr int kWideLayout = 900;
// The sum of the left and right margins given to the bar's layout in the constructor, 16 each.
// Change them together, or fitToolbar() reckons with the wrong room.
constexpr int kBarSideMargins = 32;
constexpr int kToolbarSpacing = 6;
constexpr int kIconButtonSide = 36;
// This and the next limit are compared with the bar's width, which in the wide layout is the
// screen less the sidebar.
constexpr int kTitleFrom = 420;
constexpr int kSubtitleFrom = 880;
// A compact screen lays its columns out for at least this width and lets the table scroll
// sideways.
constexpr int kTableMinWidth = 760;
constexpr int kStockColumnWidth = 130;
const QColor kLimitOrange{0xF5, 0x7C, 0x00};
const QColor kMutedLight{0x55, 0x5A, 0x91};

// Fills the database first and then waits for rows. The wait also ends when the screen has been
// destroyed, as it could otherwise go on for rows that never come.
Task<void> settleItemsShot(QPointer<ItemsScreen> screen, ProviderContainer* container) {
  co_await DbSeeder(container->read(appDatabaseProvider)).seed(BusinessType::retail);
  co_await untilShown(*container, [screen] { return !screen || !screen->shownItems().empty(); });
}

const ShotRegistration kItemsShot{"items", [](ProviderContainer& container, const ShotOptions&) {
                                    auto* screen = new ItemsScreen(container, [](const QString&) {});
                                    return ShotSubject{screen, [screen = QPointer(screen), &container] {
                                                         return settleItemsShot(screen, &container);
                                                       }};
                                  }};

// Gives an empty map while the categories have no value, so the table can be filled before they
// arrive.
QHash<std::int64_t, QString> categoryNamesOf(const AsyncValue<std::vector<Category>>& categories) {
  QHash<std::int64_t, QString> names;
  if (const std::vector<Category>* list = categories.value()) {
    for (const Category& category : *list) names.insert(category.id, category.name);
  }
  return names;
}

}  // namespace

// Builds all widgets first and sets up the watches last, because the callbacks use the table, the
// model, the subtitle and the reorder view. A widget that a refresh touches has to be created
// above the first listen.
ItemsScreen::ItemsScreen(ProviderContainer& container, std::function<void(const QString&)> push, QWidget* parent)
    : QWidget(parent), container_(container), push_(std::move(push)) {
  setObjectName(QStringLiteral("itemsScreen"));
  auto* root = new QHBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  // The sidebar and the chip bar share these two callbacks, so both lead to the same selection and
  // stay in step whichever is visible.
  auto onChoose = [this](std::optional<std::int64_t> id) { chooseCategory(id); };
  auto onAdd = [this] { spawn(showCategoryDialog(this, &container_)); };
  sidebar_ = new CategorySidebar(onChoose, onAdd,
                                 [this](const QString& text) {
                                   // Filters the category lists only; the product search has its
                                   // own text in productQuery_.
                                   categoryQuery_ = text;
                                   refreshCategories();
                                 },
                                 this);
  root->addWidget(sidebar_);
  auto* panel = new QWidget(this);
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  chips_ = new CategoryChipBar(onChoose, onAdd, panel);
  column->addWidget(chips_);

  topBar_ = new QWidget(panel);
  auto* barColumn = new QVBoxLayout(topBar_);
  barColumn->setContentsMargins(16, 10, 16, 6);
  auto* row = new QHBoxLayout;
  title_ = new QLabel(QStringLiteral("Products & Inventory"), topBar_);
  setTextStyle(title_, TextStyle::titleLarge);
  row->addWidget(title_);
  search_ = new QLineEdit(topBar_);
  search_->setObjectName(QStringLiteral("inventory_search"));
  SpotlightTargets::inventorySearchField().attach(search_);
  search_->setFixedHeight(36);
  search_->setPlaceholderText(QStringLiteral("Search items…"));
  search_->addAction(materialIcon(QStringLiteral("search"), 18, IconStyle::outlined, kMutedLight),
                     QLineEdit::LeadingPosition);
  connect(search_, &QLineEdit::textChanged, this, &ItemsScreen::search);
  row->addWidget(search_, 1);
  const bool dark = container_.read(themeModeProvider);
  const QColor primary = AppTheme::primaryFor(dark);
  // Each button is also entered in toolbar_ with its full label. fitToolbar() picks the short
  // labels by position, so the calls below must keep the order of kShortLabels.
  auto tool = [&](const QString& icon, const QString& label, const QString& tooltip, bool filled) {
    auto* button = new QPushButton(label, topBar_);
    button->setToolTip(tooltip);
    button->setAutoDefault(false);
    // Toolbar-sized: the theme's buttons are made for dialogs.
    button->setStyleSheet(QStringLiteral("QPushButton { font-size: 14px; padding: 6px 12px; }"));
    button->setIcon(materialIcon(icon, 18, IconStyle::outlined, filled ? QColor(Qt::white) : primary));
    setButtonKind(button, filled ? ButtonKind::filled : ButtonKind::outlined);
    toolbar_.emplace_back(button, label);
    return button;
  };
  // The actions take a row of their own, so their labels never widen the screen past the window.
  auto* actions = new QHBoxLayout;
  actions->setSpacing(kToolbarSpacing);
  actions->addStretch(1);
  reorderButton_ = tool(QStringLiteral("swap_vert"), QStringLiteral("Reorder"), QStringLiteral("Reorder all products"), false);
  connect(reorderButton_, &QPushButton::clicked, this, &ItemsScreen::startReorder);
  actions->addWidget(reorderButton_);
  QPushButton* stock = tool(QStringLiteral("inventory_2"), QStringLiteral("Stock"),
                            QStringLiteral("Stock levels, adjustments and history"), false);
  connect(stock, &QPushButton::clicked, this, [this] { push_(QStringLiteral("/stock")); });
  actions->addWidget(stock);
  QPushButton* bulk = tool(QStringLiteral("label"), QStringLiteral("Bulk Print"), QStringLiteral("Bulk label print"), false);
  connect(bulk, &QPushButton::clicked, this, [this] { spawn(showBulkLabelPrintDialog(this, &container_)); });
  actions->addWidget(bulk);
  QPushButton* import = tool(QStringLiteral("upload"), QStringLiteral("Import"),
                             QStringLiteral("Import products (Excel or CSV)"), false);
  connect(import, &QPushButton::clicked, this, [this] { spawn(runImport(this, &container_)); });
  actions->addWidget(import);
  QPushButton* exportVisual = tool(QStringLiteral("download"), QStringLiteral("Export"),
                                   QStringLiteral("Export products (Excel or CSV)"), false);
  // The wrapper gets a button that is already in toolbar_, so its label is shortened and its size
  // set together with the others.
  actions->addWidget(new ItemExportMenuButton(container_, exportVisual, topBar_));
  QPushButton* add = tool(QStringLiteral("add"), QStringLiteral("Add Product"), QStringLiteral("Add product"), true);
  add->setObjectName(QStringLiteral("inventory_add"));
  SpotlightTargets::inventoryAddProductButton().attach(add);
  connect(add, &QPushButton::clicked, this, [this] { editItem(std::nullopt); });
  actions->addWidget(add);
  barColumn->addLayout(row);
  barColumn->addLayout(actions);
  subtitle_ = new QLabel(topBar_);
  subtitle_->setObjectName(QStringLiteral("itemsSubtitle"));
  setTextStyle(subtitle_, TextStyle::bodySmall);
  barColumn->addWidget(subtitle_);
  column->addWidget(topBar_);

  body_ = new QStackedWidget(panel);
  message_ = new QLabel(body_);
  message_->setObjectName(QStringLiteral("itemsMessage"));
  message_->setAlignment(Qt::AlignCenter);
  table_ = new QTableView(body_);
  table_->setObjectName(QStringLiteral("itemsTable"));
  model_ = new ItemsTableModel(table_);
  delegate_ = new ItemsTableDelegate(
      container_.read(itemPictureCacheProvider),
      [this](ItemRowAction action, const Item& item) { runAction(action, item); }, table_);
  // A table's mouse events arrive at its viewport, so the delegate has to filter that and not the
  // table itself.
  table_->viewport()->installEventFilter(delegate_);
  table_->setModel(model_);
  table_->setItemDelegate(delegate_);
  // Without tracking, Qt reports mouse moves only while a button is held, and hover could not be
  // followed.
  table_->setMouseTracking(true);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionMode(QAbstractItemView::NoSelection);
  table_->verticalHeader()->hide();
  table_->verticalHeader()->setDefaultSectionSize(56);
  table_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  table_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  table_->verticalScrollBar()->setSingleStep(40);
  reorder_ = new ItemReorderView([this] { cancelReorder(); }, [this] { saveReorder(); }, body_);
  body_->addWidget(message_);
  body_->addWidget(table_);
  body_->addWidget(reorder_);
  column->addWidget(body_, 1);
  root->addWidget(panel, 1);

  // New rows change both the table and the count under the toolbar, so the two are refreshed
  // together.
  itemsWatch_ = container_.listen(
      itemsScreenItemsProvider,
      [this](const AsyncValue<std::vector<Item>>&) {
        refreshTable();
        refreshSubtitle();
      },
      true);
  // A picture read off the UI thread is drawn once it is there.
  keepUntilDestroyed(
      this, container_.read(itemPictureCacheProvider)->listen([this](const QString&) { table_->viewport()->update(); }));
  categoriesWatch_ = container_.listen(
      allCategoriesProvider,
      [this](const AsyncValue<std::vector<Category>>& value) {
        // Kept as a member because showRows() and the reorder view need the names later. The table
        // is refreshed too, since its category chips are made from them.
        categories_ = value;
        refreshCategories();
        refreshTable();
      },
      true);
  countWatch_ = container_.listen(
      totalItemCountProvider,
      [this](const AsyncValue<std::int64_t>& value) {
        // A state without a value leaves the last known total standing, so the subtitle does not
        // fall back while a new count is loading.
        if (const std::int64_t* count = value.value()) total_ = *count;
        refreshSubtitle();
      },
      true);
  // Colours are handed over as values when the categories and rows are shown, so a change of theme
  // needs both shown again.
  themeWatch_ = container_.listen(themeModeProvider, [this](bool) {
    refreshCategories();
    refreshTable();
  });
  // The profile decides whether there is a stock column, which changes the number of columns and
  // their widths.
  profileWatch_ = container_.listen(shopProfileProvider, [this](const ShopProfile&) { refreshTable(); });
  layoutForWidth();
}

const std::vector<Item>& ItemsScreen::shownItems() const { return model_->items(); }

// The screen's index stays from the first search on; each text has its own matches, which follow the items table.
void ItemsScreen::search(const QString& text) {
  productQuery_ = text;
  if (text.isEmpty()) {
    // Back to the whole catalogue: the watch on the last text's matches is dropped, while the
    // index watch is left in place.
    matchesWatch_ = {};
  } else {
    if (!searchIndex_.active()) {
      // The callback is empty because the screen does not use the index itself; the watch is held
      // to keep the provider listened to.
      searchIndex_ = container_.listen(itemsScreenSearchIndexProvider,
                                       [](const AsyncValue<std::shared_ptr<const CatalogueSearchIndex>>&) {});
    }
    // Replaces the watch on the previous text, so matches for an older text no longer refresh the
    // screen.
    matchesWatch_ = container_.listen(itemsScreenMatchesProvider(text),
                                      [this](const AsyncValue<std::optional<std::vector<Item>>>&) {
                                        refreshTable();
                                        refreshSubtitle();
                                      });
  }
  refreshTable();
  refreshSubtitle();
}

// Passing no id selects all products. Reorder mode is left first, since its list belongs to the
// old selection, and an order not yet saved is dropped with it.
void ItemsScreen::chooseCategory(std::optional<std::int64_t> id) {
  if (reorderMode_) cancelReorder();
  selectedCategoryId_ = id;
  reorderButton_->setToolTip(id ? QStringLiteral("Reorder products in category")
                                : QStringLiteral("Reorder all products"));
  refreshCategories();
  refreshTable();
}

void ItemsScreen::refreshCategories() {
  const bool dark = container_.read(themeModeProvider);
  sidebar_->show(categories_, selectedCategoryId_, categoryQuery_, dark);
  chips_->show(categories_, selectedCategoryId_, categoryQuery_, dark);
}

// Counts the rows loaded, not those left after the category filter. The warning needs both a full
// load and a larger total: with a limit of 2000, 2000 loaded of 2350 warns, but 2000 of 2000 does
// not.
void ItemsScreen::refreshSubtitle() {
  const std::vector<Item>* rows = sourceRows();
  const std::int64_t loaded = rows ? static_cast<std::int64_t>(rows->size()) : 0;
  // Until the first count arrives, the loaded rows stand in for the total.
  const std::int64_t total = total_.value_or(loaded);
  if (loaded >= kItemsScreenLimit && total > kItemsScreenLimit) {
    // The number in this text is written out, so a change of kItemsScreenLimit has to be carried
    // over here.
    subtitle_->setText(QStringLiteral("⚠ Showing 2000 of %1 products — use search to find others").arg(total));
    subtitle_->setStyleSheet(QStringLiteral("color: %1;").arg(kLimitOrange.name()));
  } else {
    subtitle_->setStyleSheet(QString());
    subtitle_->setText(total <= 0 ? QStringLiteral("Manage your stock, categories, and pricing")
                                  : QStringLiteral("Manage your stock, categories, and pricing (%1 products)").arg(total));
  }
}

// Null means that there is nothing to show yet, while an empty list means that nothing was found.
// The pointer leads into the provider's own value, so use it at once and do not keep it across a
// wait.
const std::vector<Item>* ItemsScreen::sourceRows() {
  if (productQuery_.isEmpty()) return container_.read(itemsScreenItemsProvider).value();
  const std::optional<std::vector<Item>>* found = container_.read(itemsScreenMatchesProvider(productQuery_)).value();
  // Two layers can be empty: the provider may have no value, and its value may be an optional
  // without matches. Both count as not there yet.
  return found && *found ? &**found : nullptr;
}

// The checks run by rank: reorder mode, then an error, then missing rows, then the rows
// themselves. Callers may call it at any time without knowing which page is up.
void ItemsScreen::refreshTable() {
  // Data that changes during a reorder therefore does not pull the user out of the list being
  // dragged; the table catches up when cancelReorder() refreshes it.
  if (reorderMode_) {
    body_->setCurrentWidget(reorder_);
    return;
  }
  const bool searching = !productQuery_.isEmpty();
  const AsyncValue<std::vector<Item>>& catalogue = container_.read(itemsScreenItemsProvider);
  const QString error = searching ? container_.read(itemsScreenMatchesProvider(productQuery_)).errorText()
                                  : catalogue.hasError() ? catalogue.errorText() : QString();
  if (!error.isEmpty()) {
    message_->setText(QStringLiteral("Error: ") + error);
    body_->setCurrentWidget(message_);
    return;
  }
  const std::vector<Item>* rows = sourceRows();
  if (!rows) {
    // What the last search showed stays until the next one's matches arrive, so typing never flashes.
    if (searching) return;
    message_->setText(QStringLiteral("Loading…"));
    body_->setCurrentWidget(message_);
    return;
  }
  // Filters into a copy, as the source belongs to the provider. The category applies to search
  // matches as well as to the full list, so a search finds products of the chosen category only.
  std::vector<Item> shown;
  for (const Item& item : *rows) {
    if (!selectedCategoryId_ || item.categoryId == *selectedCategoryId_) shown.push_back(item);
  }
  showRows(std::move(shown));
}

// The model takes an empty list too, so that shownItems() agrees with the message on screen. The
// present currency, stock setting, theme and category names go in together with the rows.
void ItemsScreen::showRows(std::vector<Item> rows) {
  const bool empty = rows.empty();
  model_->show(std::move(rows), {.currencySymbol = container_.read(currencyProvider),
                                 .showStock = container_.read(shopProfileProvider).isStockEnabled,
                                 .dark = container_.read(themeModeProvider),
                                 .categoryNames = categoryNamesOf(categories_)});
  if (empty) {
    message_->setText(QStringLiteral("📦\nNo products found"));
    body_->setCurrentWidget(message_);
    return;
  }
  body_->setCurrentWidget(table_);
  // The column widths depend on the new rows' chips and on the stock column, so they are worked
  // out after the model has changed.
  layoutForWidth();
}

void ItemsScreen::runAction(ItemRowAction action, const Item& item) {
  switch (action) {
    case ItemRowAction::printLabel:
      printLabel(item);
      break;
    case ItemRowAction::edit:
      editItem(item);
      break;
    case ItemRowAction::remove:
      deleteItem(item);
      break;
  }
}

// The actions' full labels where all of them fit the bar, else their short ones, else their icons alone.
void ItemsScreen::fitToolbar(int barWidth) {
  static const QStringList kShortLabels{QStringLiteral("Order"), QStringLiteral("Stock"), QStringLiteral("Bulk"),
                                        QStringLiteral("Import"), QStringLiteral("Export"), QStringLiteral("Add")};
  // Six buttons have five gaps of 6 between them, so a bar 868 wide has 836 for them, of which 30
  // go to the gaps.
  const int room = barWidth - kBarSideMargins;
  // Measures by really setting the texts and asking each button for its size hint, so the labels
  // tried last stay on the buttons.
  const auto widthWith = [this](const std::function<QString(std::size_t)>& labelOf) {
    int total = kToolbarSpacing * static_cast<int>(toolbar_.size() - 1);
    for (std::size_t i = 0; i < toolbar_.size(); ++i) {
      toolbar_[i].first->setText(labelOf(i));
      total += toolbar_[i].first->sizeHint().width();
    }
    return total;
  };
  const auto fullLabel = [this](std::size_t i) { return toolbar_[i].second; };
  const auto shortLabel = [](std::size_t i) { return kShortLabels[static_cast<int>(i)]; };
  // The order matters: when the full labels fit, the short ones are not tried and the full ones
  // remain. When neither set fits, the short texts left behind are cleared below.
  const bool labelled = widthWith(fullLabel) <= room || widthWith(shortLabel) <= room;
  for (auto& [button, label] : toolbar_) {
    if (!labelled) {
      button->setText(QString());
      button->setFixedSize(kIconButtonSide, kIconButtonSide);
    } else {
      // Minimum and maximum are both set again, because an earlier narrow layout may have fixed
      // the button to a square.
      button->setMinimumSize(button->sizeHint().width(), kIconButtonSide);
      button->setMaximumSize(QWIDGETSIZE_MAX, kIconButtonSide);
    }
  }
}

// The narrowest a column may be: its heading and the widest of its chips read whole. Wider than the
// panel, the table scrolls sideways. The chips are measured once for each change of the rows.
int ItemsScreen::columnNeeds(int column) {
  const QHeaderView* header = table_->horizontalHeader();
  // Allows for the heading's margins as well as its text: with a style margin of 4, that is 4 * 4
  // + 8 = 24 beyond the words.
  const int needs = header->fontMetrics().horizontalAdvance(model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString()) +
                    4 * header->style()->pixelMetric(QStyle::PM_HeaderMargin) + 8;
  const ItemsTableColumn kind = model_->columnKind(column);
  if (kind != ItemsTableColumn::sku && kind != ItemsTableColumn::category) return needs;
  // layoutForWidth() runs on each resize, and measuring the chips of thousands of rows each time
  // would make dragging the window edge slow.
  if (chipWidths_.revision != model_->revision()) {
    const QFontMetrics codes(ItemsTableDelegate::skuFont(table_->font()));
    const QFontMetrics names(table_->font());
    // Starts again from fresh widths along with the new revision, so a column can also become
    // narrower when its longest chip is gone.
    chipWidths_ = {.revision = model_->revision()};
    QSet<std::int64_t> categoriesSeen;
    for (const Item& item : model_->items()) {
      if (item.code && !item.code->isEmpty()) {
        chipWidths_.sku = std::max(chipWidths_.sku, ItemsTableDelegate::chipCellWidth(codes, *item.code));
      }
      // Products of one category carry the same chip, so one measurement for each category is
      // enough.
      if (!categoriesSeen.contains(item.categoryId)) {
        categoriesSeen.insert(item.categoryId);
        chipWidths_.category =
            std::max(chipWidths_.category, ItemsTableDelegate::chipCellWidth(names, model_->categoryText(item)));
      }
    }
  }
  return std::max(needs, kind == ItemsTableColumn::sku ? chipWidths_.sku : chipWidths_.category);
}

// Sets everything that depends on the width, from the sidebar down to the table columns. It can be
// called again at any time, as each value is computed anew from the present sizes.
void ItemsScreen::layoutForWidth() {
  const int screenWidth = width();
  const bool compact = screenWidth < kWideLayout;
  sidebar_->setVisible(!compact);
  chips_->setVisible(compact);
  // The sidebar takes its share only when it is shown, so the compact bar has the full width.
  const int barWidth = compact ? screenWidth : screenWidth - sidebar_->width();
  title_->setVisible(barWidth >= kTitleFrom);
  title_->setText(compact ? QStringLiteral("Products") : QStringLiteral("Products & Inventory"));
  subtitle_->setVisible(!compact && barWidth >= kSubtitleFrom);
  fitToolbar(barWidth);
  // Fixed columns keep their widths; the others share the rest by their weights.
  const int columns = model_->columnCount();
  // Without rows the message page is up and there are no columns worth fitting; showRows() calls
  // here again when rows arrive.
  if (model_->items().empty()) return;
  const bool stockShown = model_->look().showStock;
  const int tableWidth = std::max(table_->viewport()->width(), compact ? kTableMinWidth : 0);
  // The stock column is as wide as its heading needs, 130 at least.
  const QHeaderView* header = table_->horizontalHeader();
  const int stockWidth = std::max(kStockColumnWidth, header->fontMetrics().horizontalAdvance(QStringLiteral("AVAILABLE STOCK")) +
                                                         4 * header->style()->pixelMetric(QStyle::PM_HeaderMargin) + 8);
  const int fixed = 64 + 112 + (stockShown ? stockWidth : 0);
  // Weights: the name 2, the code 1.5 (a 13-digit barcode is read whole), category and price 1 each.
  const double unit = std::max(0, tableWidth - fixed) / 5.5;
  const int widths[] = {64, static_cast<int>(unit * 2), static_cast<int>(unit * 1.5), static_cast<int>(unit),
                        static_cast<int>(unit)};
  // The weights give way to what a column needs to be read, so the sum can exceed the table's
  // width, and the table then scrolls.
  for (int i = 0; i < 5; ++i) table_->setColumnWidth(i, std::max(widths[i], columnNeeds(i)));
  if (stockShown) table_->setColumnWidth(5, stockWidth);
  // The actions come last, at index 6 with the stock column and 5 without it, hence the count and
  // not a fixed index.
  table_->setColumnWidth(columns - 1, 112);
}

void ItemsScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutForWidth();
}

// Reordering covers a whole category or the whole catalogue, never a set of search matches, so an
// open search is turned away. A box with nothing but spaces does not count as one.
void ItemsScreen::startReorder() {
  if (!productQuery_.trimmed().isEmpty()) {
    showAppSnackBar(QStringLiteral("Clear the search box before reordering."), kStockOrange, std::chrono::seconds(4));
    return;
  }
  spawn(runStartReorder(this, &container_, selectedCategoryId_));
}

// Reads the rows from the database and not from the table, whose rows may stop at the screen's
// limit. The screen stays usable while this waits.
Task<void> ItemsScreen::runStartReorder(QPointer<ItemsScreen> self, ProviderContainer* container,
                                        std::optional<std::int64_t> categoryId) {
  std::vector<Item> rows;
  try {
    rows = co_await itemsInOrder(*container->read(appDatabaseProvider), categoryId);
  } catch (...) {
    // A failed read leaves the screen as it was, since reorder mode has not been entered yet.
    co_return;
  }
  // The screen may have been closed during the read, in which case the QPointer is null and
  // nothing below may run.
  if (!self) co_return;
  if (rows.empty()) {
    showAppSnackBar(reorderEmptyText(!categoryId), kStockOrange, std::chrono::seconds(4));
    co_return;
  }
  // Set before refreshTable(), which brings up the reorder page only when this flag is on.
  self->reorderMode_ = true;
  self->reorderButton_->setEnabled(false);
  self->reorder_->start(std::move(rows), !categoryId, self->categories_.valueOr({}), container->read(currencyProvider),
                        AppTheme::primaryFor(container->read(themeModeProvider)));
  self->refreshTable();
}

void ItemsScreen::saveReorder() {
  // A second click while the first save is still being written would start another write, so it is
  // ignored.
  if (!reorderMode_ || reorderSaving_) return;
  reorderSaving_ = true;
  // The ids and the scope are taken now. Rows dragged while the save runs are not part of it, and
  // the closing message names the scope of this moment.
  spawn(runSaveReorder(this, &container_, reorder_->orderedIds(), !selectedCategoryId_));
}

Task<void> ItemsScreen::runSaveReorder(QPointer<ItemsScreen> self, ProviderContainer* container,
                                       std::vector<std::int64_t> ids, bool allProducts) {
  bool saved = true;
  try {
    co_await persistItemSortOrder(*container->read(appDatabaseProvider), std::move(ids));
  } catch (...) {
    // The outcome is only noted here, so that the saving flag is cleared below after a failure as
    // well. Otherwise no further save could be started.
    saved = false;
  }
  if (!self) co_return;
  self->reorderSaving_ = false;
  // After a failure the reorder view stays open with the user's order in it, so the save can be
  // tried again.
  if (!saved) co_return;
  self->cancelReorder();
  showAppSnackBar(allProducts ? QStringLiteral("Product order saved for all products on the billing screen.")
                              : QStringLiteral("Product order saved for this category on the billing screen."),
                  kStockGreen, std::chrono::seconds(4));
}

// Ends reorder mode for the Cancel button, a change of category and a finished save alike.
// Starting the view with no items empties its list, and refreshTable() then returns to the table
// with the present rows.
void ItemsScreen::cancelReorder() {
  reorderMode_ = false;
  reorderButton_->setEnabled(true);
  reorder_->start({}, !selectedCategoryId_, {}, QString(), QColor());
  refreshTable();
}

void ItemsScreen::deleteItem(const Item& item) { spawn(runDelete(this, &container_, item)); }

// Takes the item by value, because the row it came from may be replaced while the question is
// open. After the answer only the container and this copy are used, so the deletion goes on even
// if the screen has closed meanwhile.
Task<void> ItemsScreen::runDelete(QPointer<ItemsScreen> self, ProviderContainer* container, Item item) {
  if (!co_await askToConfirm(self, {.objectName = QStringLiteral("deleteItemDialog"),
                                    .title = QStringLiteral("Delete product?"),
                                    .text = QStringLiteral("\"%1\" will be removed from the catalogue.").arg(item.name),
                                    .confirm = QStringLiteral("Delete")})) {
    co_return;
  }
  try {
    co_await deleteCatalogueItem(*container->read(appDatabaseProvider), item.id);
  } catch (const ItemDeleteRefused& refused) {
    // A refusal carries its own text for the user and is shown as it is; other errors get a
    // heading before their text.
    showAppSnackBar(QString::fromUtf8(refused.what()), kStockRed, std::chrono::seconds(4));
  } catch (...) {
    showAppSnackBar(QStringLiteral("Delete failed: ") + errorText(std::current_exception()), kStockRed,
                    std::chrono::seconds(4));
  }
}

// Nothing happens when the sheet is closed without a choice or the screen is gone by then.
// Otherwise exactly one of the three flows runs, by the type that the choice holds.
Task<void> ItemsScreen::runImport(QPointer<ItemsScreen> self, ProviderContainer* container) {
  const std::optional<InventoryImportChoice> choice = co_await InventoryImportSheet::ask(self.data());
  if (!choice || !self) co_return;
  if (std::holds_alternative<InventoryImportCsvFile>(*choice)) {
    co_await runItemBulkImport(self.data(), container);
  } else if (const auto* sample = std::get_if<InventoryImportSampleCatalog>(&*choice)) {
    co_await importBusinessTypeSample(self.data(), container, sample->type);
  } else if (const auto* download = std::get_if<InventoryDownloadSampleCsv>(&*choice)) {
    co_await downloadBusinessTypeSampleCsv(self.data(), container, download->type);
  }
}

// Without an item the editor is opened for a new product, which is how the Add Product button
// calls it.
void ItemsScreen::editItem(const std::optional<Item>& item) { spawn(showItemEditor(this, &container_, item)); }

void ItemsScreen::printLabel(const Item& item) { spawn(showLabelPrintDialog(this, &container_, item)); }

}  // namespace morvado
