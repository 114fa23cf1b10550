/*
 * Runs the register's scan mode: one field takes a scanned code or typed text, and the cart's
 * lines stand below with steppers. Typing filters the loaded items into suggestions; Enter or Add
 * looks for the item in the database, then by barcode, then among the loaded items. Every way of
 * adding ends in one routine that adds, clears the field and puts the focus back. The lines are
 * never edited in place: a button changes the cart through the controller, and the cart's listener
 * rebuilds them. Lookups are coroutines that hold the view weakly and check it after each wait
 * before touching it.
 */
#include "features/billing/presentation/scan_mode_view.h"

#include "core/database/app_database.h"
#include "core/l10n/currency_notifier.h"
#include "core/widgets/app_fonts.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/card.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/theme_roles.h"
#include "domain/sell_unit.h"
#include "features/billing/data/add_item_to_billing_cart.h"
#include "features/billing/data/billing_controller.h"
#include "features/billing/data/billing_price_resolver.h"
#include "features/billing/presentation/register_dialogs.h"
#include "features/billing/presentation/register_message_colors.h"
#include "features/billing/presentation/register_table_controls.h"
#include "features/billing/presentation/scan_mode_view_matching.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>
#include <cmath>

namespace morvado {

namespace {

constexpr int kScanRowHeight = 52;
constexpr int kMostSuggestionsHeight = 260;
// Column shares of the scanned lines: details, SKU, price, quantity, total, remove.
constexpr int kColumnStretch[] = {3, 1, 1, 1, 1, 1};

// A stepped quantity keeps at most three decimals, so 0.7 + 0.1 stays 0.8.
double stepped(double quantity, double step) { return std::round((quantity + step) * 1000.0) / 1000.0; }

// `fallback` stands in where the icon font is not installed, so the steppers stay usable.
QPushButton* smallIconButton(const QString& icon, const QString& fallback, const QColor& colour, QWidget* parent) {
  auto* button = new QPushButton(parent);
  if (iconFontAvailable(IconStyle::filled)) {
    button->setIcon(materialIcon(icon, 18, IconStyle::filled, colour));
  } else {
    button->setText(fallback);
    button->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(colour.name()));
  }
  button->setFixedSize(28, 28);
  button->setFlat(true);
  // No button here takes the focus. A scanner types like a keyboard, so its digits must keep
  // landing in the scan field after a click.
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

}  // namespace

ScannerView::ScannerView(ProviderContainer& container, OffImportPrompt importPrompt, QWidget* parent)
    : QWidget(parent), container_(container), importPrompt_(std::move(importPrompt)) {
  setObjectName(QStringLiteral("scannerView"));
  // Made once and shared: a running coroutine keeps its own reference, so the prompts outlive the
  // view if an item is still being added.
  addPrompts_ = registerAddItemPrompts(this, container_);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 12, 16, 12);
  column->setSpacing(10);

  auto* header = new QHBoxLayout;
  auto* ready = new QLabel(QStringLiteral("READY TO SCAN"), this);
  setTextStyle(ready, TextStyle::labelLarge);
  ready->setStyleSheet(QStringLiteral("letter-spacing: 1px; font-weight: bold;"));
  header->addWidget(ready);
  header->addStretch();
  const RegisterTableControls& tables = container_.read(registerTableControlsProvider);
  header->addWidget(tables.tableAndCustomerControls({.compact = true}, this));
  header->addWidget(tables.sendKotButton(this));
  header->addWidget(tables.tableBillButton(this));
  column->addLayout(header);

  auto* scanRow = new QHBoxLayout;
  auto* box = new QFrame(this);
  box->setObjectName(QStringLiteral("scanBox"));
  box->setFixedHeight(kScanRowHeight);
  // The selector limits the border to the frame itself; a bare rule would also be inherited by the
  // field and button inside.
  box->setStyleSheet(QStringLiteral("#scanBox { border: 1.5px solid %1; border-radius: 14px; }")
                         .arg(palette().color(QPalette::Mid).name()));
  auto* boxRow = new QHBoxLayout(box);
  boxRow->setContentsMargins(12, 4, 6, 4);
  auto* scanner = new MaterialIcon(QStringLiteral("barcode_reader"), 24, IconStyle::filled, box);
  boxRow->addWidget(scanner);
  field_ = new QLineEdit(box);
  field_->setObjectName(QStringLiteral("scanField"));
  field_->setPlaceholderText(QStringLiteral("Scan barcode or search item name / code…"));
  field_->setFrame(false);
  QFont large = scaledFont(field_->font(), 1.25);
  large.setBold(true);
  field_->setFont(large);
  field_->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
  boxRow->addWidget(field_, 1);
  add_ = new QPushButton(QStringLiteral("Add"), box);
  setButtonKind(add_, ButtonKind::filled);
  add_->setFocusPolicy(Qt::NoFocus);
  boxRow->addWidget(add_);
  scanRow->addWidget(box, 1);
  auto* manual = new QPushButton(QStringLiteral("Manual"), this);
  manual->setIcon(materialIcon(QStringLiteral("edit_note"), 20, IconStyle::filled, palette().color(QPalette::ButtonText)));
  setButtonKind(manual, ButtonKind::outlined);
  manual->setFixedHeight(kScanRowHeight);
  manual->setFocusPolicy(Qt::NoFocus);
  scanRow->addWidget(manual);
  column->addLayout(scanRow);

  suggestions_ = new QListWidget(this);
  suggestions_->setObjectName(QStringLiteral("scanSuggestions"));
  suggestions_->setMaximumHeight(kMostSuggestionsHeight);
  suggestions_->setFocusPolicy(Qt::NoFocus);
  suggestions_->hide();
  column->addWidget(suggestions_);

  linesStack_ = new QStackedWidget(this);
  emptyCart_ = new QWidget(linesStack_);
  auto* emptyColumn = new QVBoxLayout(emptyCart_);
  emptyColumn->addStretch();
  auto* basket = new MaterialIcon(QStringLiteral("shopping_basket"), 72, IconStyle::outlined, emptyCart_);
  basket->setColor(palette().color(QPalette::PlaceholderText));
  basket->setAlignment(Qt::AlignCenter);
  emptyColumn->addWidget(basket, 0, Qt::AlignCenter);
  auto* emptyText = new QLabel(QStringLiteral("Ready to start scanning"), emptyCart_);
  setTextStyle(emptyText, TextStyle::titleMedium);
  emptyText->setAlignment(Qt::AlignCenter);
  emptyColumn->addWidget(emptyText);
  emptyColumn->addStretch();
  // The empty page must be added first: rebuildLines() chooses between the pages by index, 0 for
  // the empty cart and 1 for the lines.
  linesStack_->addWidget(emptyCart_);
  auto* scroll = new QScrollArea(linesStack_);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  linesPage_ = new QWidget;
  auto* linesColumn = new QVBoxLayout(linesPage_);
  linesColumn->setContentsMargins(0, 0, 0, 0);
  linesGrid_ = new QGridLayout;
  linesGrid_->setHorizontalSpacing(8);
  linesColumn->addLayout(linesGrid_);
  linesColumn->addStretch();
  // The scroll area takes ownership of the page, which was created without a parent.
  scroll->setWidget(linesPage_);
  linesStack_->addWidget(scroll);
  column->addWidget(linesStack_, 1);

  // The signal also comes from setText() and clear(), so the suggestions follow changes made by
  // the code as well as typing.
  connect(field_, &QLineEdit::textChanged, this, &ScannerView::showSuggestions);
  // The text is copied into the coroutine here, so later typing does not alter what is looked up.
  // Many scanners send Enter after the code, which makes a scan submit itself.
  connect(field_, &QLineEdit::returnPressed, this, [this] { spawn(submit(this, &container_, field_->text())); });
  connect(add_, &QPushButton::clicked, this, [this] { spawn(submit(this, &container_, field_->text())); });
  connect(manual, &QPushButton::clicked, this, [this] { showManualItemDialog(this, container_); });
  connect(suggestions_, &QListWidget::itemClicked, this, [this](QListWidgetItem* row) {
    // Copied before setText(), whose signal refills the suggestions: a reference into the old
    // list, or the row itself, would then be dead. The row number serves as index because both
    // lists are filled in the same order.
    const Item item = suggested_.at(static_cast<std::size_t>(suggestions_->row(row)));
    field_->setText(item.name);
    spawn(addAndClear(this, addPrompts_, &container_, item));
  });

  cart_ = container_.listen(billingControllerProvider, [this](const BillingState&) { rebuildLines(); });
  // New prices touch only the suggestions; the lines show the price stored with each cart item.
  prices_ = container_.listen(billingPriceResolverProvider, [this](const BillingPriceResolver&) { showSuggestions(); });
  // A change of currency format alters both, since each formats its amounts when it is built.
  keepUntilDestroyed(this, container_.listen(currencyFormatterProvider, [this](const CurrencyFormatter&) {
                       showSuggestions();
                       rebuildLines();
                     }));
  rebuildLines();
  // Put off to the event loop, so the focus is set after the constructor has returned and the
  // caller has had its turn to place the view.
  QTimer::singleShot(0, this, [this] { focusField(); });
  // Runs on after the constructor. Until it ends the list of items is empty, so nothing is
  // suggested, though submit() can already find items through the database.
  spawn(loadItems(this, &container_));
}

// A row outside the cart throws std::out_of_range; a negative one becomes a huge index and throws
// too. The pointer holds only until the next rebuild.
QPushButton* ScannerView::plusButton(int row) const { return lines_.at(static_cast<std::size_t>(row)).plus; }
QPushButton* ScannerView::minusButton(int row) const { return lines_.at(static_cast<std::size_t>(row)).minus; }
QPushButton* ScannerView::removeButton(int row) const { return lines_.at(static_cast<std::size_t>(row)).remove; }

// In column order from details to total. The details text has two lines, the name and the category
// number.
QStringList ScannerView::lineTexts(int row) const {
  const LineWidgets& line = lines_.at(static_cast<std::size_t>(row));
  return {line.details->text(), line.sku->text(), line.price->text(), line.quantity->text(), line.total->text()};
}

void ScannerView::focusField() { field_->setFocus(); }

// Takes the view as a weak pointer rather than running as a member, so that its destruction during
// the query is noticed.
Task<void> ScannerView::loadItems(QPointer<ScannerView> self, ProviderContainer* container) {
  // The shared pointer stays in the coroutine's frame and keeps the database alive during the
  // query; `items` is a reference into it. Equal sort orders are settled by id, which keeps the
  // order stable.
  std::shared_ptr<AppDatabase> database = container->read(appDatabaseProvider);
  auto& items = database->items();
  std::vector<Item> rows = co_await database->select(items).orderBy({items.sortOrder.asc(), items.id.asc()}).get();
  if (!self) co_return;
  self->items_ = std::move(rows);
  self->loaded_ = true;
  // Text typed while the items were loading gets its suggestions now.
  self->showSuggestions();
}

void ScannerView::showSuggestions() {
  // Kept beside the list widget, index for index; the click handler relies on it, so no row may be
  // skipped or sorted in only one of them.
  suggested_ = scanMatches(items_, field_->text());
  suggestions_->clear();
  const CurrencyFormatter& money = container_.read(currencyFormatterProvider);
  const BillingPriceResolver& price = container_.read(billingPriceResolverProvider);
  for (const Item& item : suggested_) {
    const QString code = item.code.value_or(QString());
    // The name, the code on a second line if there is one, then a tab and the price.
    auto* row = new QListWidgetItem(item.name + (code.isEmpty() ? QString() : QLatin1Char('\n') + code) +
                                    QStringLiteral("\t") + money.format(price(item)));
    suggestions_->addItem(row);
  }
  suggestions_->setVisible(!suggested_.empty());
}

// Tries the sources in turn and stops at the first that gives an item. The container must outlive
// the call, since it is used again after the waits.
Task<void> ScannerView::submit(QPointer<ScannerView> self, ProviderContainer* container, QString text) {
  if (text.isEmpty()) {
    self->focusField();
    co_return;
  }
  // Both are copied out before the first wait, so they stay usable even if the view is destroyed
  // meanwhile.
  OffImportPrompt prompt = self->importPrompt_;
  std::shared_ptr<AddItemPrompts> prompts = self->addPrompts_;
  std::optional<Item> local = co_await BarcodeScanService::findLocalItem(container->read(appDatabaseProvider), text);
  if (!self) co_return;
  // An item found locally ends the search, so the import prompt is offered only for a code the
  // shop does not have.
  if (local) {
    co_await addAndClear(self, prompts, container, *local);
    co_return;
  }
  // Only text shaped like a barcode goes to the resolver; a typed name goes straight on to the
  // search by match.
  if (looksLikeBarcode(text)) {
    const BarcodeResolveResult result = co_await BarcodeScanService::resolve(text, self.data(), container, prompt);
    if (!self) co_return;
    if (const auto* found = std::get_if<BarcodeResolveFound>(&result)) {
      co_await addAndClear(self, prompts, container, found->item);
      co_return;
    }
    // Cancelling is the user's own choice, so the field is cleared without a message. A result
    // that is neither found nor cancelled falls through to the matching below.
    if (std::holds_alternative<BarcodeResolveCancelled>(result)) {
      self->field_->clear();
      self->focusField();
      co_return;
    }
  }
  const std::vector<Item> matches = scanMatches(self->items_, text);
  // A single match is taken without asking. None reports an error and clears the field for the
  // next scan. Several, say 3, leave the text in place, because clearing it would change the very
  // suggestions the user is told to pick from.
  if (matches.size() == 1) {
    co_await addAndClear(self, prompts, container, matches.front());
  } else if (matches.empty()) {
    showAppSnackBar(QStringLiteral("Item not found: ") + text, kRegisterRed, std::chrono::seconds(4));
    self->field_->clear();
    self->focusField();
  } else {
    showAppSnackBar(QStringLiteral("%1 items match — pick one from the list").arg(matches.size()), kRegisterOrange,
                    std::chrono::seconds(2));
    self->focusField();
  }
}

Task<void> ScannerView::addAndClear(QPointer<ScannerView> self, std::shared_ptr<AddItemPrompts> prompts,
                                    ProviderContainer* container, Item item) {
  // The item is added even if the view goes away meanwhile; only the clearing and focus below need
  // it. The field is cleared after the add has ended, so the text stays visible while a prompt is
  // open.
  co_await addItemToBillingCart(std::move(prompts), container, std::move(item));
  if (!self) co_return;
  self->field_->clear();
  self->focusField();
}

// Throws away the whole grid, titles and dividers included, and builds it from the cart. Runs on
// each change of the cart or the currency format.
void ScannerView::rebuildLines() {
  // A stepper's click rebuilds the lines while its button is still handling the click.
  while (QLayoutItem* cell = linesGrid_->takeAt(0)) {
    if (QWidget* widget = cell->widget()) {
      // Hidden right away, because the deletion waits for the event loop and the old cells would
      // otherwise show among the new.
      widget->hide();
      widget->deleteLater();
    }
    delete cell;
  }
  // The old pointers are about to dangle, so they go before the early return for an empty cart.
  lines_.clear();
  const BillingState& cart = container_.read(billingControllerProvider);
  linesStack_->setCurrentIndex(cart.items.empty() ? 0 : 1);
  if (cart.items.empty()) return;

  const QStringList titles = {QStringLiteral("Item Details"), QStringLiteral("SKU"), QStringLiteral("Price"),
                              QStringLiteral("Qty"), QStringLiteral("Total"), QString()};
  for (int column = 0; column < titles.size(); ++column) {
    auto* title = new QLabel(titles.at(column).toUpper(), linesPage_);
    setTextStyle(title, TextStyle::labelMedium);
    title->setAlignment(column == 3   ? Qt::AlignCenter
                        : column == 4 ? Qt::AlignRight | Qt::AlignVCenter
                                      : Qt::AlignLeft | Qt::AlignVCenter);
    linesGrid_->addWidget(title, 0, column);
    linesGrid_->setColumnStretch(column, kColumnStretch[column]);
  }
  const CurrencyFormatter& money = container_.read(currencyFormatterProvider);
  const QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  int gridRow = 1;
  for (const CartItem& line : cart.items) {
    auto* divider = new Divider(linesPage_);
    // The titles take row 0 and each line two more: the first has its divider in row 1 and its
    // cells in row 2, the second in rows 3 and 4.
    linesGrid_->addWidget(divider, gridRow++, 0, 1, 6);
    LineWidgets cells;
    cells.details = new QLabel(line.item.name + QStringLiteral("\nCat ") + QString::number(line.item.categoryId),
                               linesPage_);
    cells.details->setWordWrap(true);
    const QString code = line.item.code.value_or(QString());
    cells.sku = new QLabel(code.isEmpty() ? QStringLiteral("—") : code, linesPage_);
    cells.sku->setFont(mono);
    cells.price = new QLabel(money.format(line.item.price), linesPage_);
    auto* stepper = new QWidget(linesPage_);
    auto* stepperRow = new QHBoxLayout(stepper);
    stepperRow->setContentsMargins(0, 0, 0, 0);
    const QColor ink = palette().color(QPalette::ButtonText);
    cells.minus = smallIconButton(QStringLiteral("remove"), QStringLiteral("−"), ink, stepper);
    cells.quantity = new QLabel(line.sellUnit().formatQty(line.quantity), stepper);
    cells.quantity->setAlignment(Qt::AlignCenter);
    cells.plus = smallIconButton(QStringLiteral("add"), QStringLiteral("+"), ink, stepper);
    stepperRow->addWidget(cells.minus);
    stepperRow->addWidget(cells.quantity, 1);
    stepperRow->addWidget(cells.plus);
    cells.total = new QLabel(money.format(line.total().rupees()), linesPage_);
    cells.total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cells.remove = smallIconButton(QStringLiteral("close"), QStringLiteral("✕"), kRegisterRed, linesPage_);
    cells.remove->setToolTip(QStringLiteral("Remove"));

    // Goods sold by a decimal unit move by a tenth, others by one: 0.3 goes down to 0.2, 2 goes up
    // to 3. No lower limit is kept here; a step down to zero is passed to the controller as it is.
    const double step = line.sellUnit().isDecimal ? 0.1 : 1.0;
    // The handlers hold copies, since `line` belongs to a cart that the click itself changes. The
    // captured quantity is the one drawn, and it stays right because a change of the cart rebuilds
    // the line with new handlers.
    const Item item = line.item;
    const double quantity = line.quantity;
    auto controller = container_.notifier(billingControllerProvider);
    connect(cells.plus, &QPushButton::clicked, this,
            [controller, item, quantity, step] { controller->updateQuantity(item, stepped(quantity, step)); });
    connect(cells.minus, &QPushButton::clicked, this,
            [controller, item, quantity, step] { controller->updateQuantity(item, stepped(quantity, -step)); });
    connect(cells.remove, &QPushButton::clicked, this, [controller, item] { controller->removeItem(item); });

    linesGrid_->addWidget(cells.details, gridRow, 0);
    linesGrid_->addWidget(cells.sku, gridRow, 1);
    linesGrid_->addWidget(cells.price, gridRow, 2);
    linesGrid_->addWidget(stepper, gridRow, 3);
    linesGrid_->addWidget(cells.total, gridRow, 4);
    linesGrid_->addWidget(cells.remove, gridRow, 5, Qt::AlignRight);
    ++gridRow;
    // Pushed in cart order, so a row number given to the accessors is the line's place in the
    // cart, not its grid row.
    lines_.push_back(cells);
  }
}

}  // namespace morvado
