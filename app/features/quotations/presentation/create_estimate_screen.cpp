/*
 * Builds the two-pane estimate editor and keeps it in step with one draft. Edits to the lines go
 * into draft_, and showDraft then redraws the line cards, the summary and the Save button from it.
 * The product pane filters catalogue_ in memory, which loadItems fills after the constructor has
 * returned. Dialogs, the catalogue read and the save are coroutines that hold the screen by
 * QPointer and test it before touching it again after a wait, since it may have been closed
 * meanwhile. A save copies the draft into a NewQuotation, stores it through the repository and
 * closes the screen once it has an id.
 */
#include "features/quotations/presentation/create_estimate_screen.h"

#include "core/analytics/app_analytics.h"
#include "core/l10n/currency_notifier.h"
#include "core/logging/error_text.h"
#include "core/providers/core_providers.h"
#include "core/utils/currency.h"
#include "core/utils/double_text.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/card.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"
#include "features/billing/data/billing_controller.h"
#include "features/billing/data/cart_lines.h"
#include "core/widgets/date_picker_dialog.h"
#include "features/inventory/presentation/item_picture_cache.h"
#include "features/inventory/presentation/item_thumbnail.h"
#include "features/quotations/presentation/custom_estimate_line_dialog.h"
#include "features/settings/data/customer_module_settings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace morvado {

namespace {

constexpr int kEstimatePaneWidth = 400;
const QColor kEstimateRed{0xC6, 0x28, 0x28};
const QColor kEstimateNotice{0x32, 0x32, 0x32};

// The locale is fixed to English, so the default title and the expiry button read like "Mar 3,
// 2026" whatever language the system uses.
QString mediumDate(const QDate& day) { return QLocale(QLocale::English).toString(day, QStringLiteral("MMM d, yyyy")); }

// The symbol and the absolute amount with two decimals; a negative zero shows as 0.00.
QString estimateAmount(const QString& symbol, Money amount) {
  return formatCurrencyAmount(symbol, std::abs(amount.rupees()) + 0.0);
}

// Empties a layout together with its widgets. A taken item belongs to the caller, and deleting it
// does not delete the widget it wraps, so both go by hand. takeAt(0) moves the rest up and gives
// null once nothing is left, which ends the loop.
void clearEstimateRows(QVBoxLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    // Summary rows are bare layouts, so their labels are reached here. This goes one level deep: a
    // layout nested further, without a widget of its own around it, would leave its widgets behind
    // on the screen.
    if (QLayout* inner = item->layout()) {
      while (QLayoutItem* child = inner->takeAt(0)) {
        delete child->widget();
        delete child;
      }
    }
    delete item->widget();
    delete item;
  }
}

// Gives back the scroll area to place, and through `column` the layout to fill. Widgets created
// with the screen as parent move to the scrolled page once they are added to that column.
QScrollArea* estimatePane(QWidget* parent, QVBoxLayout** column) {
  auto* scroll = new QScrollArea(parent);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* page = new QWidget(scroll);
  scroll->setWidget(page);
  *column = new QVBoxLayout(page);
  (*column)->setContentsMargins(16, 12, 16, 16);
  (*column)->setSpacing(8);
  return scroll;
}

}  // namespace

// Creates the widgets first, then connects them, then draws. showDraft and showProducts touch the
// note labels, the summary and the Save button without null checks, so they may not run before all
// of these exist.
CreateEstimateScreen::CreateEstimateScreen(ProviderContainer& container, bool fromCart, std::function<void(bool)> close,
                                           QWidget* parent)
    : QWidget(parent), container_(container), fromCart_(fromCart), close_(std::move(close)) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  auto* top = new QHBoxLayout;
  top->setContentsMargins(16, 12, 24, 8);
  auto* leave = new QPushButton(materialIcon(QStringLiteral("close"), 20, IconStyle::outlined, QColor(0x61, 0x61, 0x61)),
                                QString(), this);
  leave->setFlat(true);
  leave->setToolTip(QStringLiteral("Close"));
  top->addWidget(leave);
  auto* heading = new QLabel(QStringLiteral("New estimate"), this);
  setTextStyle(heading, TextStyle::titleLarge);
  top->addWidget(heading, 1);
  save_ = new QPushButton(materialIcon(QStringLiteral("save"), 18, IconStyle::filled, Qt::white), QStringLiteral("Save"),
                          this);
  setButtonKind(save_, ButtonKind::filled);
  top->addWidget(save_);
  outer->addLayout(top);

  auto* panes = new QHBoxLayout;
  panes->setSpacing(0);
  QVBoxLayout* left = nullptr;
  // Stretch 1 gives this pane all the width that the fixed right pane leaves over.
  panes->addWidget(estimatePane(this, &left), 1);
  QVBoxLayout* right = nullptr;
  QScrollArea* rightPane = estimatePane(this, &right);
  rightPane->setFixedWidth(kEstimatePaneWidth);
  panes->addWidget(rightPane);
  outer->addLayout(panes, 1);

  search_ = new QLineEdit(this);
  search_->setPlaceholderText(QStringLiteral("Search products…"));
  left->addWidget(search_);
  auto* hint = new QHBoxLayout;
  auto* hintText = new QLabel(QStringLiteral("Tap a product to add, or add a custom line"), this);
  hintText->setWordWrap(true);
  setTextStyle(hintText, TextStyle::bodySmall);
  hint->addWidget(hintText, 1);
  custom_ = new QPushButton(QStringLiteral("Custom item"), this);
  setButtonKind(custom_, ButtonKind::text);
  hint->addWidget(custom_);
  left->addLayout(hint);
  productsNote_ = new QLabel(this);
  productsNote_->setAlignment(Qt::AlignCenter);
  left->addWidget(productsNote_);
  products_ = new QVBoxLayout;
  products_->setSpacing(2);
  left->addLayout(products_);
  left->addStretch();

  auto label = [this](const QString& text) {
    auto* caption = new QLabel(text, this);
    setInputLabel(caption);
    return caption;
  };
  right->addWidget(label(QStringLiteral("Estimate title")));
  // Today comes from the clock provider, as it does in pickValidUntil, so the title and the
  // picker's range agree on the day.
  title_ = new QLineEdit(QStringLiteral("Estimate ") + mediumDate(container_.read(clockProvider)->now().date()), this);
  right->addWidget(title_);
  right->addWidget(label(QStringLiteral("Valid until (optional)")));
  auto* validRow = new QHBoxLayout;
  validUntil_ = new QPushButton(this);
  setButtonKind(validUntil_, ButtonKind::outlined);
  clearValidUntil_ = new QPushButton(materialIcon(QStringLiteral("clear"), 18, IconStyle::outlined, QColor(0x61, 0x61, 0x61)),
                                     QString(), this);
  clearValidUntil_->setFlat(true);
  clearValidUntil_->setToolTip(QStringLiteral("Clear"));
  validRow->addWidget(validUntil_, 1);
  validRow->addWidget(clearValidUntil_);
  right->addLayout(validRow);
  customerPart_ = new QWidget(this);
  auto* customer = new QVBoxLayout(customerPart_);
  customer->setContentsMargins(0, 0, 0, 0);
  customer->setSpacing(8);
  customer->addWidget(label(QStringLiteral("Customer name (optional)")));
  customerName_ = new QLineEdit(customerPart_);
  customer->addWidget(customerName_);
  customer->addWidget(label(QStringLiteral("Customer phone (optional)")));
  customerPhone_ = new QLineEdit(customerPart_);
  customerPhone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  customer->addWidget(customerPhone_);
  // Read once, while the screen is built. save looks at this visibility later to decide whether
  // the customer fields count.
  customerPart_->setVisible(container_.read(customerModuleVisibleProvider));
  right->addWidget(customerPart_);
  auto* linesHead = new QHBoxLayout;
  auto* linesTitle = new QLabel(QStringLiteral("Line items"), this);
  setTextStyle(linesTitle, TextStyle::titleMedium);
  linesHead->addWidget(linesTitle, 1);
  auto* customToo = new QPushButton(QStringLiteral("Custom"), this);
  setButtonKind(customToo, ButtonKind::text);
  linesHead->addWidget(customToo);
  right->addLayout(linesHead);
  noLines_ = new QLabel(QStringLiteral("No items yet"), this);
  noLines_->setAlignment(Qt::AlignCenter);
  noLines_->setMinimumHeight(60);
  right->addWidget(noLines_);
  lines_ = new QVBoxLayout;
  lines_->setSpacing(6);
  right->addLayout(lines_);
  auto* summaryCard = new Card(this);
  // The layout belongs to the card, so summary_->parentWidget() is the card; showDraft uses that
  // as the parent of the summary labels.
  summary_ = new QVBoxLayout(summaryCard);
  summary_->setContentsMargins(12, 10, 12, 10);
  right->addWidget(summaryCard);
  right->addStretch();

  // The slots that start a coroutine pass on this guarded pointer, because the coroutine can
  // outlive the screen. The plain slots can use `this`: their connections end with the screen.
  QPointer<CreateEstimateScreen> self(this);
  connect(leave, &QPushButton::clicked, this, [this] {
    // The callback may be empty, as it is for the registered shot below.
    if (close_) close_(false);
  });
  connect(search_, &QLineEdit::textChanged, this, &CreateEstimateScreen::showProducts);
  connect(custom_, &QPushButton::clicked, this, [self] { spawn(addCustomLine(self)); });
  connect(customToo, &QPushButton::clicked, this, [self] { spawn(addCustomLine(self)); });
  connect(validUntil_, &QPushButton::clicked, this, [self] { spawn(pickValidUntil(self)); });
  connect(clearValidUntil_, &QPushButton::clicked, this, [this] { setValidUntil(std::nullopt); });
  connect(save_, &QPushButton::clicked, this, [self] { spawn(save(self)); });

  // Gives the expiry button its "No expiry" caption and hides the clear button; neither is set up
  // where the buttons are created.
  setValidUntil(std::nullopt);
  showDraft();
  showProducts();
  // After the first frame: the register's cart, then the catalogue.
  QTimer::singleShot(0, this, [self] {
    if (!self) return;
    // The copy has to come before showDraft, as the draft does not redraw the screen by itself.
    if (self->fromCart_) self->draft_.copyCart(self->container_.read(billingControllerProvider));
    self->showDraft();
    spawn(loadItems(self));
  });
}

// The one place that writes validUntilDay_, so the stored day, the caption, the icon and the clear
// button cannot drift apart. No value means no expiry. The picker sets the range of days; this
// accepts the day it is given.
void CreateEstimateScreen::setValidUntil(std::optional<QDate> day) {
  validUntilDay_ = day;
  validUntil_->setIcon(day ? QIcon() : materialIcon(QStringLiteral("calendar_today"), 18, IconStyle::outlined,
                                                    QColor(0x61, 0x61, 0x61)));
  validUntil_->setText(day ? mediumDate(*day) : QStringLiteral("No expiry"));
  clearValidUntil_->setVisible(day.has_value());
}

// isVisible also depends on the parents, so this is empty while the screen itself is not shown,
// even if there are no products.
QString CreateEstimateScreen::productsNote() const {
  return productsNote_->isVisible() ? productsNote_->text() : QString();
}

// Rebuilds the product list from catalogue_ and the search text, on each change of that text and
// after a load. The button pointers are dropped along with the rows, since clearEstimateRows has
// deleted what they point to.
void CreateEstimateScreen::showProducts() {
  clearEstimateRows(products_);
  productTexts_.clear();
  productRows_.clear();
  // Trimmed and lowercased, so " DOSA " finds "Masala dosa", and a query of spaces alone filters
  // nothing.
  const QString query = search_->text().trimmed().toLower();
  const QString symbol = container_.read(currencyProvider);
  const std::shared_ptr<ItemPictureCache> pictures = container_.read(itemPictureCacheProvider);
  for (const Item& item : catalogue_) {
    // The limit counts rows shown, not items looked at: when a query matches only the 150th item,
    // that item still appears.
    if (static_cast<int>(productRows_.size()) >= kShownProducts) break;
    // Either the name or the code may contain the query, so "md" finds an item with the code
    // "MD01". An item without a code is matched by name alone.
    if (!query.isEmpty() && !item.name.toLower().contains(query) &&
        !(item.code && item.code->toLower().contains(query))) {
      continue;
    }
    const QString price = formatCurrencyAmount(symbol, item.price);
    auto* row = new QPushButton(this);
    row->setObjectName(QStringLiteral("estimateProduct"));
    row->setFlat(true);
    row->setCursor(Qt::PointingHandCursor);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(6, 4, 6, 4);
    line->addWidget(new ItemThumbnail({.imagePath = item.imagePath, .size = 36, .pictures = pictures}, row));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(new ElidedLabel(item.name, row));
    if (item.code && !item.code->isEmpty()) {
      auto* code = new QLabel(*item.code, row);
      setTextStyle(code, TextStyle::bodySmall);
      texts->addWidget(code);
    }
    line->addLayout(texts, 1);
    line->addWidget(new QLabel(price, row));
    // A push button works out its size from its own text and icon, not from a layout placed inside
    // it. Without this minimum the thumbnail and the two text lines would be squeezed.
    row->setMinimumHeight(row->layout()->sizeHint().height());
    // The item is captured by value, because loadItems replaces catalogue_ and a reference into
    // the old vector would dangle.
    connect(row, &QPushButton::clicked, this, [this, item] {
      draft_.addItem(item);
      showDraft();
    });
    products_->addWidget(row);
    productRows_.push_back(row);
    productTexts_ << item.name + QStringLiteral(" | ") + price;
  }
  // With an empty query, no rows means the catalogue is empty or not read yet; with a query, that
  // nothing matched. The text is set each time, but shows only when there are no rows.
  productsNote_->setText(query.isEmpty() ? QStringLiteral("No products in inventory") : QStringLiteral("No matches"));
  productsNote_->setVisible(productRows_.empty());
}

// Redraws the lines, the totals and the state of Save from draft_. Call it after each change to
// the draft's lines: the step buttons remember positions and quantities from the last drawing.
void CreateEstimateScreen::showDraft() {
  clearEstimateRows(lines_);
  lineTexts_.clear();
  minus_.clear();
  plus_.clear();
  const QString symbol = container_.read(currencyProvider);
  const std::vector<CartItem>& lines = draft_.lines();
  for (std::size_t index = 0; index < lines.size(); ++index) {
    const CartItem& cartLine = lines[index];
    auto* card = new Card(this);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(10, 6, 10, 6);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    if (isCustomCartLine(cartLine)) {
      auto* badge = new QLabel(QStringLiteral("Custom"), card);
      badge->setStyleSheet(QStringLiteral("background: #EDE7F6; color: #4527A0; border-radius: 6px; padding: 0 6px;"));
      texts->addWidget(badge, 0, Qt::AlignLeft);
    }
    auto* name = new QLabel(cartLine.item.name, card);
    name->setWordWrap(true);
    texts->addWidget(name);
    const QString price = formatCurrencyAmount(symbol, cartLine.item.price);
    auto* priceLabel = new QLabel(price, card);
    setTextStyle(priceLabel, TextStyle::bodySmall);
    texts->addWidget(priceLabel);
    row->addLayout(texts, 1);
    auto* minus = new QPushButton(QStringLiteral("−"), card);
    auto* plus = new QPushButton(QStringLiteral("+"), card);
    for (QPushButton* step : {minus, plus}) setButtonKind(step, ButtonKind::text);
    const QString quantity = doubleToText(cartLine.quantity);
    row->addWidget(minus);
    row->addWidget(new QLabel(quantity, card));
    row->addWidget(plus);
    const QString total = formatCurrencyAmount(symbol, cartLine.total().rupees());
    auto* totalLabel = new QLabel(total, card);
    setTextStyle(totalLabel, TextStyle::titleSmall);
    row->addWidget(totalLabel);
    // Index and quantity are those at drawing time. At quantity 2, minus asks for 1 and plus for
    // 3; the redraw that follows makes new buttons with the new numbers. At 1, minus asks for 0,
    // and the draft decides what that means.
    connect(minus, &QPushButton::clicked, this, [this, index, q = cartLine.quantity] {
      draft_.setQuantity(index, q - 1);
      showDraft();
    });
    connect(plus, &QPushButton::clicked, this, [this, index, q = cartLine.quantity] {
      draft_.setQuantity(index, q + 1);
      showDraft();
    });
    lines_->addWidget(card);
    minus_.push_back(minus);
    plus_.push_back(plus);
    lineTexts_ << QStringList{cartLine.item.name, price, quantity, total}.join(QStringLiteral(" | "));
  }
  noLines_->setVisible(lines.empty());

  clearEstimateRows(summary_);
  summaryTexts_.clear();
  const EstimateDraftTotals totals = draft_.totals();
  // Adds one row as a layout holding two labels, the shape clearEstimateRows can take apart.
  // summaryTexts_ takes its amount from the label, so it matches what is on screen.
  auto addRow = [&](const QString& caption, Money amount, bool grand = false) {
    auto* line = new QHBoxLayout;
    auto* captionLabel = new QLabel(caption, summary_->parentWidget());
    auto* amountLabel = new QLabel(estimateAmount(symbol, amount), summary_->parentWidget());
    if (grand) {
      setTextStyle(captionLabel, TextStyle::titleLarge);
      setTextStyle(amountLabel, TextStyle::titleLarge);
    }
    line->addWidget(captionLabel, 1);
    line->addWidget(amountLabel);
    summary_->addLayout(line);
    summaryTexts_ << caption + QLatin1Char(' ') + amountLabel->text();
  };
  addRow(QStringLiteral("Subtotal"), totals.subtotal());
  // Compared in whole paise, so a discount of 0.01 already gets its row, while zero leaves the row
  // out.
  if (totals.totalDiscount().paise() > 0) addRow(QStringLiteral("Discount"), totals.totalDiscount());
  addRow(QStringLiteral("Tax"), totals.taxAmount());
  summary_->addWidget(new Divider(summary_->parentWidget()));
  addRow(QStringLiteral("Total"), totals.total(), true);
  // The draft can still be edited while a save is waiting, and each edit ends here. Without the
  // saving_ test, a tap on plus would enable Save again and a second tap could store the estimate
  // twice.
  save_->setEnabled(!saving_ && !lines.empty());
}

// The screen must be alive at the call, as it is used before the first wait. The shared pointer
// keeps the database alive through the query even if the screen goes away.
Task<void> CreateEstimateScreen::loadItems(QPointer<CreateEstimateScreen> self) {
  const std::shared_ptr<AppDatabase> database = self->container_.read(appDatabaseProvider);
  std::vector<Item> items;
  try {
    items = co_await database->select(database->items())
                .where(database->items().isActive.equals(true))
                .orderBy({database->items().sortOrder.asc(), database->items().id.asc()})
                .get();
  } catch (...) {
    // The list then says there are no products.
  }
  if (!self) co_return;
  self->catalogue_ = std::move(items);
  // front() needs at least one item; with an empty catalogue the draft keeps the category it has.
  if (!self->catalogue_.empty()) self->draft_.setCustomCategory(self->catalogue_.front().categoryId);
  self->showProducts();
}

// Nothing is added when the dialog gives no line or the screen is gone by the time it ends.
Task<void> CreateEstimateScreen::addCustomLine(QPointer<CreateEstimateScreen> self) {
  const std::optional<CustomEstimateLine> line = co_await showAddCustomEstimateLineDialog(self.data());
  if (!self || !line) co_return;
  self->draft_.addCustomLine(*line);
  self->showDraft();
}

// Opens on the day already chosen, or a week ahead, and offers today up to 365 days on. On Mar 3,
// 2026 that is Mar 10 at first, with Mar 3, 2027 as the last day. An empty answer keeps the old
// day; removing it is the clear button's job.
Task<void> CreateEstimateScreen::pickValidUntil(QPointer<CreateEstimateScreen> self) {
  const QDate today = self->container_.read(clockProvider)->now().date();
  const std::optional<QDate> day =
      co_await pickDate(self.data(), self->validUntilDay_.value_or(today.addDays(7)), today, today.addDays(365));
  if (self && day) self->setValidUntil(day);
}

Task<void> CreateEstimateScreen::save(QPointer<CreateEstimateScreen> self) {
  // Both checks come before saving_ is set, so a refusal leaves the button and the form as they
  // were.
  const QString title = self->title_->text().trimmed();
  if (title.isEmpty()) {
    showAppSnackBar(QStringLiteral("Enter an estimate title"), kEstimateNotice, std::chrono::seconds(4));
    co_return;
  }
  if (self->draft_.lines().empty()) {
    showAppSnackBar(QStringLiteral("Add at least one product"), kEstimateNotice, std::chrono::seconds(4));
    co_return;
  }
  // Disabling the button stops a second tap; saving_ stops showDraft from enabling it again during
  // the wait.
  self->saving_ = true;
  self->save_->setEnabled(false);
  self->save_->setText(QStringLiteral("Saving…"));
  // Asks whether the part is hidden within the screen, whether or not the screen itself is on
  // display. When it is hidden, both texts stay empty and the estimate is stored without a
  // customer.
  const bool withCustomer = self->customerPart_->isVisibleTo(self.data());
  const QString name = withCustomer ? self->customerName_->text().trimmed() : QString();
  const QString phone = withCustomer ? self->customerPhone_->text().trimmed() : QString();
  // The day is stored as its first moment in local time: Mar 10 becomes Mar 10, 00:00.
  const std::optional<QDateTime> validUntil =
      self->validUntilDay_ ? std::optional(self->validUntilDay_->startOfDay()) : std::nullopt;
  // A snapshot taken before the wait, so later edits change neither what is stored nor what is
  // logged. A blank name or phone becomes no value rather than an empty text.
  const NewQuotation quotation =
      self->draft_.toQuotation(title, name.isEmpty() ? std::nullopt : std::optional(name),
                               phone.isEmpty() ? std::nullopt : std::optional(phone), validUntil);
  // Taken from the screen now, because the logging after the insert must work even if the screen
  // has been closed. The container therefore has to outlive the save.
  ProviderContainer* container = &self->container_;
  // Stays empty when the insert throws; the test further down then leaves the screen open with its
  // input, ready for another try.
  std::optional<std::int64_t> id;
  try {
    id = co_await container->read(quotationRepositoryProvider)->insertQuotation(quotation);
    co_await container->read(appAnalyticsProvider)
        ->logQuotationSaved(static_cast<qint64>(quotation.lines.size()), quotation.totalAmount.rupees());
  } catch (...) {
    if (self) {
      showAppSnackBar(QStringLiteral("Could not save: ") + errorText(std::current_exception()), kEstimateRed);
    }
  }
  if (!self) co_return;
  self->saving_ = false;
  self->save_->setText(QStringLiteral("Save"));
  // Lines may have been removed during the wait, so the draft is asked again instead of simply
  // enabling the button.
  self->save_->setEnabled(!self->draft_.lines().empty());
  if (!id) co_return;
  showAppSnackBar(QStringLiteral("Estimate #%1 saved").arg(*id), kSnackBarGreen);
  // Comes last because the callback may destroy the screen; nothing may use self after it.
  if (self->close_) self->close_(true);
}

namespace {

// Fills the catalogue, loads it and taps products as a user would, so the shot shows a priced
// draft. The size test guards index 2. Taps redraw only the draft and not the product list, so the
// row buttons stay valid from one click to the next.
Task<void> addSampleCatalogue(ProviderContainer* container, QPointer<CreateEstimateScreen> screen) {
  const std::shared_ptr<AppDatabase> database = container->read(appDatabaseProvider);
  co_await database->insert(database->items(), ItemsCompanion::insert(QStringLiteral("Masala dosa"), 1, 90,
                                                                       {.code = std::optional<QString>(QStringLiteral("MD01")), .taxPercent = 5.0}));
  co_await database->insert(database->items(), ItemsCompanion::insert(QStringLiteral("Filter coffee"), 1, 30,
                                                                       {.taxPercent = 5.0}));
  co_await database->insert(database->items(), ItemsCompanion::insert(QStringLiteral("Party hall (4 hours)"), 1, 4500,
                                                                      {.taxPercent = 18.0}));
  if (!screen) co_return;
  co_await CreateEstimateScreen::loadItems(screen);
  if (!screen || screen->productRows().size() < 3) co_return;
  screen->productRows()[0]->click();
  screen->productRows()[0]->click();
  screen->productRows()[2]->click();
}

// Registers the shot when the program's statics are built. The inner lambda only passes its
// captures on as arguments; the coroutine keeps its own copies and does not depend on the lambda
// staying alive.
const ShotRegistration kEstimateEditorShot{"estimate-editor", [](ProviderContainer& c, const ShotOptions&) {
                                             auto* screen = new CreateEstimateScreen(c, false, {});
                                             return ShotSubject{screen, [container = &c, screen = QPointer(screen)] {
                                                                  return addSampleCatalogue(container, screen);
                                                                }};
                                           }};

}  // namespace

}  // namespace morvado
