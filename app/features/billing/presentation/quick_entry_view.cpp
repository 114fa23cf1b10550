/*
 * Takes a sale line from the keyboard in two steps: a code is looked up and parks its item in
 * pending_, then a quantity sends that item to the billing controller and brings the code step
 * back. The handlers change the state fields (step_, pending_, preview_, notFound_, feedback_,
 * query_) and then call refresh(), which derives the widgets from them. Rows tapped in the list
 * take a separate path through the add flow and leave the step as it is. Loads and look-ups are
 * coroutines that hold the view through a QPointer, so they test it after each co_await before
 * touching the view.
 */
#include "features/billing/presentation/quick_entry_view.h"

#include "core/database/app_database.h"
#include "core/l10n/currency_notifier.h"
#include "core/logging/app_log.h"
#include "core/utils/clock.h"
#include "core/utils/double_text.h"
#include "core/widgets/app_fonts.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/scan_burst_watch.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"
#include "features/billing/data/add_item_to_billing_cart.h"
#include "features/billing/data/billing_controller.h"
#include "features/billing/data/billing_price_resolver.h"
#include "domain/sell_unit.h"
#include "features/billing/presentation/quantity_limit.h"
#include "features/billing/presentation/quick_entry_view_list.h"
#include "features/billing/presentation/quick_entry_view_lookup.h"
#include "features/billing/presentation/quick_entry_view_shot_sample.h"
#include "features/billing/presentation/register_dialogs.h"
#include "features/billing/presentation/register_message_colors.h"

#include <QEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>
#include <cmath>
#include <set>

namespace morvado {

namespace {

constexpr int kPanelMaxWidth = 420;
constexpr auto kFeedbackShown = std::chrono::seconds(3);

// Writes the colour as a style sheet rgba() value with alpha as a fraction from 0 to 1;
// QColor::name() alone would lose the transparency.
QString tint(const QColor& colour, double alpha) {
  return QStringLiteral("rgba(%1, %2, %3, %4)").arg(colour.red()).arg(colour.green()).arg(colour.blue()).arg(alpha);
}

QFont monospace(double scale = 1.0) {
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  return scale != 1.0 ? scaledFont(mono, scale) : mono;
}

// The centred, width-capped column of the found and not-found panels.
QWidget* centredPanel(QWidget* content, QWidget* parent) {
  auto* scroll = new QScrollArea(parent);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // The holder has no parent yet: setWidget() below gives it to the scroll area, and the row
  // layout makes the content a child of the holder.
  auto* holder = new QWidget;
  auto* row = new QHBoxLayout(holder);
  row->addStretch();
  content->setMaximumWidth(kPanelMaxWidth);
  // Only the content has a stretch factor, so it takes the width first. Once it reaches its cap
  // the two spacers share the rest: in a row of 620 pixels the content gets 420 and each side 100.
  row->addWidget(content, 1);
  row->addStretch();
  scroll->setWidget(holder);
  return scroll;
}

MaterialIcon* iconInTintedSquare(const QString& name, const QColor& colour, QWidget* parent) {
  auto* icon = new MaterialIcon(name, 40, IconStyle::filled, parent);
  icon->setColor(colour);
  icon->setAlignment(Qt::AlignCenter);
  icon->setFixedSize(72, 72);
  icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 16px;").arg(tint(colour, 0.12)));
  return icon;
}

QLabel* centredLabel(const QString& text, TextStyle style, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  setTextStyle(label, style);
  return label;
}

// 2 as "2.0", 1.5 as "1.5".
QString quantityText(double quantity) { return doubleToText(quantity); }

}  // namespace

QuickEntryView::QuickEntryView(ProviderContainer& container, OffImportPrompt importPrompt, QWidget* parent)
    : QWidget(parent), container_(container), importPrompt_(std::move(importPrompt)) {
  setObjectName(QStringLiteral("quickEntryView"));
  addPrompts_ = registerAddItemPrompts(this, container_);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The builders append to layout(), so the column must exist before them, and their order is the
  // order on screen.
  buildSearchBar();
  buildMainPanel();
  buildEntryArea();

  // Read before listening, so that a cart which already holds lines when the view opens is still
  // noticed when it empties.
  cartHadLines_ = !container_.read(billingControllerProvider).items.empty();
  cart_ = container_.listen(billingControllerProvider, [this](const BillingState& cart) {
    const bool hasLines = !cart.items.empty();
    // Only the change from some lines to none clears the entry. A cart that merely stays empty
    // must not wipe a code that is being typed.
    if (cartHadLines_ && !hasLines) clearEntryAfterCartEmptied();
    cartHadLines_ = hasLines;
    refreshList();
  });
  // A new resolver or currency format changes the prices in the list, the found panel and the
  // pending chip, so both listeners run the full refresh().
  prices_ = container_.listen(billingPriceResolverProvider, [this](const BillingPriceResolver&) { refresh(); });
  keepUntilDestroyed(this, container_.listen(currencyFormatterProvider, [this](const CurrencyFormatter&) { refresh(); }));

  refresh();
  // Focus waits for the next pass of the event loop, because the view is not on screen during its
  // own constructor. With this as context the call is dropped if the view dies first.
  QTimer::singleShot(0, this, [this] { entry_->setFocus(); });
  // Until the rows arrive loaded_ is empty, and the refresh() above has put up the busy page.
  spawn(loadItems(this, &container_));
}

QuickEntryView::~QuickEntryView() = default;

void QuickEntryView::buildSearchBar() {
  auto* bar = new QWidget(this);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(12, 12, 12, 8);
  search_ = new QLineEdit(bar);
  search_->setObjectName(QStringLiteral("quickEntrySearch"));
  search_->setPlaceholderText(QStringLiteral("Search items by name or code…"));
  search_->setClearButtonEnabled(true);
  search_->setMinimumHeight(40);
  search_->addAction(materialIcon(QStringLiteral("search"), 18, IconStyle::filled, palette().color(QPalette::PlaceholderText)),
                     QLineEdit::LeadingPosition);
  row->addWidget(search_);
  layout()->addWidget(bar);
  // textChanged also reports changes made by setText() and clear(), so query_ follows the field
  // whoever alters it.
  connect(search_, &QLineEdit::textChanged, this, &QuickEntryView::onSearchChanged);
}

// Builds the five pages of the stack once. refresh() later picks the current page and fills its
// labels, so no item data is set here.
void QuickEntryView::buildMainPanel() {
  panel_ = new QStackedWidget(this);

  busyPage_ = new QWidget(panel_);
  auto* busy = new QVBoxLayout(busyPage_);
  busy->addStretch();
  busy->addWidget(new CircularProgressIndicator(36, 4, busyPage_), 0, Qt::AlignCenter);
  busy->addStretch();
  panel_->addWidget(busyPage_);

  noMatch_ = new QLabel(panel_);
  noMatch_->setAlignment(Qt::AlignCenter);
  noMatch_->setWordWrap(true);
  panel_->addWidget(noMatch_);

  list_ = new QListView(panel_);
  list_->setObjectName(QStringLiteral("quickEntryList"));
  list_->setFrameShape(QFrame::NoFrame);
  // The delegate gives each row the same height, so the view can measure one row instead of the
  // whole catalogue.
  list_->setUniformItemSizes(true);
  list_->setMouseTracking(true);
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  // A tap must not pull the keyboard focus out of the entry field, where the next code is typed.
  list_->setFocusPolicy(Qt::NoFocus);
  model_ = new QuickEntryItemModel(list_);
  // The model asks for the price each time a row is drawn, so the text comes from the formatter
  // and resolver in force at that moment.
  model_->setPriceText([this](const Item& item) { return priceText(item); });
  list_->setModel(model_);
  list_->setItemDelegate(new QuickEntryItemDelegate(list_));
  connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { tapListRow(index.row()); });
  panel_->addWidget(list_);

  // Created without a parent; centredPanel() puts it into a layout, which settles its ownership.
  auto* found = new QWidget;
  auto* foundColumn = new QVBoxLayout(found);
  foundColumn->setSpacing(8);
  foundColumn->addStretch();
  foundColumn->addWidget(iconInTintedSquare(QStringLiteral("check_circle"), kRegisterGreen, found), 0, Qt::AlignCenter);
  foundColumn->addWidget(centredLabel(QStringLiteral("Item found"), TextStyle::labelLarge, found));
  foundName_ = centredLabel(QString(), TextStyle::headlineSmall, found);
  foundColumn->addWidget(foundName_);
  foundCode_ = centredLabel(QString(), TextStyle::bodyMedium, found);
  foundCode_->setFont(monospace());
  foundColumn->addWidget(foundCode_);
  foundPrice_ = centredLabel(QString(), TextStyle::headlineMedium, found);
  foundPrice_->setStyleSheet(QStringLiteral("font-weight: bold;"));
  foundColumn->addWidget(foundPrice_);
  foundHint_ = centredLabel(QString(), TextStyle::bodyMedium, found);
  foundHint_->setMinimumHeight(40);
  foundColumn->addWidget(foundHint_);
  foundColumn->addStretch();
  foundPage_ = centredPanel(found, panel_);
  panel_->addWidget(foundPage_);

  auto* missing = new QWidget;
  auto* missingColumn = new QVBoxLayout(missing);
  missingColumn->setSpacing(8);
  missingColumn->addStretch();
  missingColumn->addWidget(iconInTintedSquare(QStringLiteral("search_off"), kRegisterRed, missing), 0, Qt::AlignCenter);
  auto* missingTitle = centredLabel(QStringLiteral("Item not found"), TextStyle::titleLarge, missing);
  missingTitle->setStyleSheet(QStringLiteral("color: %1;").arg(kRegisterRed.name()));
  missingColumn->addWidget(missingTitle);
  notFoundCodeLabel_ = centredLabel(QString(), TextStyle::bodyLarge, missing);
  notFoundCodeLabel_->setFont(monospace());
  notFoundCodeLabel_->setStyleSheet(
      QStringLiteral("border: 1px solid %1; border-radius: 6px; padding: 6px 12px;").arg(tint(kRegisterRed, 0.4)));
  missingColumn->addWidget(notFoundCodeLabel_, 0, Qt::AlignCenter);
  missingColumn->addWidget(centredLabel(
      QStringLiteral("Check the code or pick an item from the list after clearing the field."), TextStyle::bodyMedium,
      missing));
  tryAnother_ = new QPushButton(QStringLiteral("Try another code"), missing);
  tryAnother_->setIcon(materialIcon(QStringLiteral("refresh"), 18, IconStyle::filled, AppTheme::primaryOf(this)));
  setButtonKind(tryAnother_, ButtonKind::outlined);
  missingColumn->addWidget(tryAnother_, 0, Qt::AlignCenter);
  missingColumn->addStretch();
  connect(tryAnother_, &QPushButton::clicked, this, [this] {
    // Dropping notFound_ is what lets refresh() leave this page, since a missed code outranks both
    // an item and the list.
    preview_.reset();
    notFound_.reset();
    emptyAndFocusEntry();
    refresh();
  });
  notFoundPage_ = centredPanel(missing, panel_);
  panel_->addWidget(notFoundPage_);

  layout()->addWidget(panel_);
  static_cast<QVBoxLayout*>(layout())->setStretchFactor(panel_, 1);
}

void QuickEntryView::buildEntryArea() {
  auto* area = new QFrame(this);
  area->setObjectName(QStringLiteral("quickEntryArea"));
  // The object name in the selector keeps the border on this frame; a bare rule would also apply
  // to the child widgets.
  area->setStyleSheet(QStringLiteral("#quickEntryArea { border-top: 1px solid %1; }")
                          .arg(palette().color(QPalette::Mid).name()));
  auto* column = new QVBoxLayout(area);
  column->setContentsMargins(12, 10, 12, 12);
  column->setSpacing(8);

  auto* steps = new QHBoxLayout;
  codePill_ = new QLabel(QStringLiteral("Code"), area);
  qtyPill_ = new QLabel(QStringLiteral("Qty"), area);
  auto* arrow = new MaterialIcon(QStringLiteral("arrow_forward"), 16, IconStyle::filled, area);
  steps->addWidget(codePill_);
  steps->addWidget(arrow);
  steps->addWidget(qtyPill_);
  steps->addStretch();
  pendingChip_ = new QLabel(area);
  pendingChip_->setObjectName(QStringLiteral("quickEntryPendingChip"));
  steps->addWidget(pendingChip_);
  column->addLayout(steps);

  inputBox_ = new QFrame(area);
  inputBox_->setObjectName(QStringLiteral("quickEntryInputBox"));
  inputBox_->setFixedHeight(44);
  auto* input = new QHBoxLayout(inputBox_);
  input->setContentsMargins(10, 0, 4, 0);
  inputIcon_ = new MaterialIcon(QStringLiteral("sell"), 20, IconStyle::filled, inputBox_);
  input->addWidget(inputIcon_);
  entry_ = new QLineEdit(inputBox_);
  entry_->setObjectName(QStringLiteral("quickEntryField"));
  QFont entryFont = monospace(1.15);
  entryFont.setBold(true);
  entry_->setFont(entryFont);
  entry_->setFrame(false);
  entry_->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
  // The filter sees Escape before the line edit does; see eventFilter().
  entry_->installEventFilter(this);
  // Watches the field so that onSubmit() can tell a scanner's Enter from one pressed by hand.
  burst_ = new ScanBurstWatch(entry_, container_.read(clockProvider));
  input->addWidget(entry_, 1);
  cancel_ = new QPushButton(QStringLiteral("✗"), inputBox_);
  setButtonKind(cancel_, ButtonKind::text);
  cancel_->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(kRegisterRed.name()));
  // Clicking the button leaves the focus in the entry field.
  cancel_->setFocusPolicy(Qt::NoFocus);
  input->addWidget(cancel_);
  column->addWidget(inputBox_);
  // textEdited, unlike textChanged, stays silent when the code itself clears the field. This
  // matters after a missed look-up: takeLookUpResult() sets notFound_ and then empties the field,
  // and onCodeChanged() would otherwise reset notFound_ before it was ever shown.
  connect(entry_, &QLineEdit::textEdited, this, &QuickEntryView::onCodeChanged);
  connect(entry_, &QLineEdit::returnPressed, this, &QuickEntryView::onSubmit);
  connect(cancel_, &QPushButton::clicked, this, &QuickEntryView::cancelEntry);

  feedbackLine_ = new QFrame(area);
  feedbackLine_->setObjectName(QStringLiteral("quickEntryFeedback"));
  auto* feedbackRow = new QHBoxLayout(feedbackLine_);
  feedbackRow->setContentsMargins(10, 6, 10, 6);
  feedbackIcon_ = new MaterialIcon(QStringLiteral("check_circle"), 18, IconStyle::filled, feedbackLine_);
  feedbackLabel_ = new QLabel(feedbackLine_);
  feedbackLabel_->setWordWrap(true);
  feedbackRow->addWidget(feedbackIcon_);
  feedbackRow->addWidget(feedbackLabel_, 1);
  column->addWidget(feedbackLine_);

  layout()->addWidget(area);
}

QString QuickEntryView::feedbackText() const { return feedback_.value_or(QString()); }

// Asks the stack itself rather than the state fields, so the answer is the page refresh() really
// chose.
QString QuickEntryView::shownPanel() const {
  QWidget* shown = panel_->currentWidget();
  if (shown == notFoundPage_) return QStringLiteral("notFound");
  if (shown == foundPage_) return QStringLiteral("found");
  if (shown == busyPage_) return QStringLiteral("busy");
  if (shown == noMatch_) return QStringLiteral("noMatch");
  return QStringLiteral("list");
}

QString QuickEntryView::foundHint() const { return foundHint_->text(); }

QString QuickEntryView::priceText(const Item& item) const {
  return container_.read(currencyFormatterProvider).format(container_.read(billingPriceResolverProvider)(item));
}

// Static, with the view passed as a QPointer, because the view may be destroyed while the query
// runs; a member coroutine would then go on with a dangling this.
Task<void> QuickEntryView::loadItems(QPointer<QuickEntryView> self, ProviderContainer* container) {
  // The shared pointer lives in the coroutine frame and keeps the database alive across the
  // co_await, along with the table reference taken from it.
  std::shared_ptr<AppDatabase> database = container->read(appDatabaseProvider);
  auto& items = database->items();
  // The id breaks ties between items of equal sort order, so the list comes out in the same order
  // on each load.
  std::vector<Item> rows =
      co_await database->select(items).orderBy({items.sortOrder.asc(), items.id.asc()}).get();
  if (!self) co_return;
  self->loaded_ = std::move(rows);
  self->refresh();
}

void QuickEntryView::onSearchChanged(const QString& text) {
  query_ = text.toLower();
  // A search takes the panel back to the list by dropping the preview and the missed code. A
  // pending item is kept, so during the quantity step the found page stays up while the list is
  // filtered behind it.
  if (!query_.isEmpty()) {
    preview_.reset();
    notFound_.reset();
  }
  refresh();
}

// Previews an item while the code is typed, from the rows already in memory. It changes neither
// step_ nor pending_: Enter runs its own look-up in submitCode().
void QuickEntryView::onCodeChanged(const QString& text) {
  // In the quantity step the same field holds a number, which must not be matched against codes.
  if (step_ != Step::waitingForCode) return;
  const QString code = text.trimmed();
  notFound_.reset();
  preview_.reset();
  if (!code.isEmpty()) {
    bool whole = false;
    const qlonglong id = code.toLongLong(&whole);
    // An exact code beats an item number. For "12" an item whose code is "12" wins; only when
    // there is none does the second loop take the item with id 12. Since the number is parsed,
    // "012" also reaches id 12 there. An item without a code never equals the text in this loop.
    for (const Item& item : loaded_) {
      if (item.code == code) {
        preview_ = item;
        break;
      }
    }
    if (!preview_ && whole) {
      for (const Item& item : loaded_) {
        if (item.id == id) {
          preview_ = item;
          break;
        }
      }
    }
  }
  refresh();
}

void QuickEntryView::onSubmit() {
  if (step_ == Step::waitingForQty && burst_->enterEndedScan()) {
    // The next item scanned while a quantity waits: the waiting item goes in as Enter alone puts it,
    // and the scan is looked up as a code, never read as a number.
    const QString code = burst_->scannedText().trimmed();
    submitQuantity(QString());
    // By now submitQuantity() has put the step back to the code, so this look-up starts from the
    // same state as a typed one.
    spawn(submitCode(this, &container_, code));
    return;
  }
  if (step_ == Step::waitingForQty) {
    submitQuantity(entry_->text());
    return;
  }
  const QString code = entry_->text().trimmed();
  // Enter on a blank field does nothing in the code step, whereas in the quantity step it means 1.
  if (code.isEmpty()) return;
  spawn(submitCode(this, &container_, code));
}

// Looks the code up in the database first and turns to the barcode service only on a miss, then
// hands the outcome to takeLookUpResult(). Static for the same reason as loadItems().
Task<void> QuickEntryView::submitCode(QPointer<QuickEntryView> self, ProviderContainer* container, QString code) {
  std::shared_ptr<AppDatabase> database = container->read(appDatabaseProvider);
  // The barcode service may outlast the view, so it gets a copy held in the coroutine frame
  // instead of the view's member.
  OffImportPrompt prompt = self->importPrompt_;
  std::optional<Item> item;
  try {
    item = co_await findItemForTypedCode(database, code);
  } catch (const std::exception& error) {
    AppLog::w(QStringLiteral("Quick entry look-up failed"), error);
    // A failed look-up is not a missing item: the step and the text in the field stay as they are,
    // so Enter can try again.
    if (self) self->showFeedback(QStringLiteral("✗ ") + QString::fromUtf8(error.what()), false);
    co_return;
  }
  if (!self) co_return;
  // Only text that looks like a barcode goes on to resolve(). Other text without a match is
  // reported as not found straight away.
  if (!item && looksLikeBarcode(code)) {
    const BarcodeResolveResult result = co_await BarcodeScanService::resolve(code, self.data(), container, prompt);
    if (!self) co_return;
    // Cancelling is neither a hit nor a miss, so the field is emptied without the not-found page.
    if (std::holds_alternative<BarcodeResolveCancelled>(result)) {
      self->emptyAndFocusEntry();
      co_return;
    }
    // With any other result item stays empty and the code counts as not found.
    if (const auto* found = std::get_if<BarcodeResolveFound>(&result)) item = found->item;
  }
  self->takeLookUpResult(code, std::move(item));
}

void QuickEntryView::takeLookUpResult(const QString& code, std::optional<Item> item) {
  if (item) {
    pending_ = item;
    preview_ = item;
    notFound_.reset();
    step_ = Step::waitingForQty;
  } else {
    notFound_ = code;
    preview_.reset();
    pending_.reset();
  }
  // Emptied before refresh() puts the number validator on the field; otherwise a code such as
  // "AB-1" would sit there as text the validator rejects.
  emptyAndFocusEntry();
  refresh();
}

// Expects pending_ to hold the item. Blank text means a quantity of 1. A refused quantity empties
// the field but keeps the step and the item, so another number can be typed at once.
void QuickEntryView::submitQuantity(const QString& typed) {
  const QString text = typed.trimmed();
  double quantity = 1;
  if (!text.isEmpty()) {
    bool ok = false;
    // The comma is read as a decimal mark, never as a thousands separator: "1,5" gives 1.5 and
    // "1,000" gives 1, while "1.000,5" becomes "1.000.5" and fails to parse.
    quantity = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    // NaN needs its own test, because NaN <= 0 is false. Infinity passes here and is stopped by
    // the limit below.
    if (!ok || std::isnan(quantity) || quantity <= 0) {
      showFeedback(QStringLiteral("✗ Invalid quantity: \"%1\"").arg(typed), false);
      emptyAndFocusEntry();
      return;
    }
    const SellUnit unit = sellUnitFromStorage(pending_->sellUnit);
    if (const std::optional<QString> fault =
            quantityLimitFault(quantity, QString::fromUtf8(unit.shortLabel.data(), static_cast<int>(unit.shortLabel.size())))) {
      showFeedback(QStringLiteral("✗ ") + *fault, false);
      emptyAndFocusEntry();
      return;
    }
  }
  // A copy, since pending_ is reset below and the name is still needed for the message.
  const Item item = *pending_;
  container_.notifier(billingControllerProvider)->addItem(item, quantity);
  pending_.reset();
  preview_.reset();
  notFound_.reset();
  step_ = Step::waitingForCode;
  // Both values go into one arg() call, so an item name that itself contains "%2" is not filled
  // with the quantity.
  showFeedback(QStringLiteral("✓ %1 × %2 added").arg(item.name, quantityText(quantity)), true);
  emptyAndFocusEntry();
  refresh();
}

void QuickEntryView::tapListRow(int row) {
  // The row counts within the filtered rows of the model, not within loaded_, so the bounds come
  // from the model.
  if (row < 0 || row >= model_->rowCount()) return;
  spawn(addFromList(this, addPrompts_, &container_, model_->itemAt(row)));
}

// The item and the prompts are held by value in the coroutine frame, so they outlast a model reset
// or the end of the view while the add flow waits for answers.
Task<void> QuickEntryView::addFromList(QPointer<QuickEntryView> self, std::shared_ptr<AddItemPrompts> prompts,
                                       ProviderContainer* container, Item item) {
  co_await addItemToBillingCart(prompts, container, item);
  if (!self) co_return;
  self->showFeedback(QStringLiteral("✓ %1 added").arg(item.name), true);
  // The dialogs of the add flow may have taken the focus; the next code needs it back in the
  // field.
  self->entry_->setFocus();
}

// Serves both the ✗ button and Escape. Escape also works in the code step, where it clears the
// typed code and its preview. Feedback that is showing stays until its timer ends.
void QuickEntryView::cancelEntry() {
  pending_.reset();
  preview_.reset();
  notFound_.reset();
  step_ = Step::waitingForCode;
  emptyAndFocusEntry();
  refresh();
}

// Does what cancelEntry() does and also drops the feedback, which may speak of a line that is no
// longer in the cart.
void QuickEntryView::clearEntryAfterCartEmptied() {
  pending_.reset();
  preview_.reset();
  notFound_.reset();
  feedback_.reset();
  step_ = Step::waitingForCode;
  emptyAndFocusEntry();
  refresh();
}

// There is one slot for messages. With one at 0 s and another at 2 s, the second replaces the
// first, and the first one's timer then clears it at 3 s.
void QuickEntryView::showFeedback(const QString& text, bool success) {
  feedback_ = text;
  feedbackSuccess_ = success;
  // Each message clears whatever shows when its own time is up.
  feedbackTimers_.push_back(container_.read(clockProvider)->singleShot(kFeedbackShown, [this] {
    feedback_.reset();
    refresh();
  }));
  refresh();
}

void QuickEntryView::emptyAndFocusEntry() {
  entry_->clear();
  entry_->setFocus();
}

bool QuickEntryView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == entry_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    cancelEntry();
    // Returning true ends the key's handling here, so the line edit never sees it.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// Runs alone when the cart changes, which avoids the model reset in refresh() and so leaves the
// list's scroll position alone. Several lines of one item fall together into one id in the set.
void QuickEntryView::refreshList() {
  std::set<std::int64_t> inCart;
  for (const CartItem& line : container_.read(billingControllerProvider).items) inCart.insert(line.item.id);
  model_->setItemIdsInCart(std::move(inCart));
}

// Brings the widgets in line with the state fields without changing those fields, so it can be
// called after any change and more than once in a row.
void QuickEntryView::refresh() {
  const QColor primary = AppTheme::primaryOf(this);
  const bool quantityStep = step_ == Step::waitingForQty;

  std::vector<Item> matching;
  for (const Item& item : loaded_) {
    if (query_.isEmpty() || item.name.toLower().contains(query_) ||
        item.code.value_or(QString()).toLower().contains(query_)) {
      matching.push_back(item);
    }
  }
  // Noted before the next line moves the vector away.
  const bool nothingMatches = matching.empty();
  model_->setItems(std::move(matching));
  refreshList();

  // Binds to whichever member applies, without a copy. The pending item outranks the preview.
  const std::optional<Item>& shownItem = pending_ ? pending_ : preview_;
  // The first case that holds decides the page: a missed code, an item, no rows loaded, no match
  // for the search, and last the list.
  if (notFound_) {
    notFoundCodeLabel_->setText(*notFound_);
    panel_->setCurrentWidget(notFoundPage_);
  } else if (shownItem) {
    foundName_->setText(shownItem->name);
    foundCode_->setText(shownItem->code.value_or(QString()));
    foundCode_->setVisible(!shownItem->code.value_or(QString()).isEmpty());
    foundPrice_->setText(priceText(*shownItem));
    const QColor hintColour = quantityStep ? kRegisterOrange : primary;
    foundHint_->setText(quantityStep ? QStringLiteral("Enter quantity below (Enter = 1)")
                                     : QStringLiteral("Press Enter to confirm and enter quantity"));
    foundHint_->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 8px;")
                                  .arg(hintColour.name(), tint(hintColour, quantityStep ? 0.12 : 0.08)));
    panel_->setCurrentWidget(foundPage_);
  } else if (loaded_.empty()) {
    panel_->setCurrentWidget(busyPage_);
  } else if (nothingMatches) {
    noMatch_->setText(QStringLiteral("No items match \"%1\"").arg(query_));
    panel_->setCurrentWidget(noMatch_);
  } else {
    panel_->setCurrentWidget(list_);
  }

  const QString filled = QStringLiteral("background: %1; color: white; border-radius: 12px; padding: 3px 12px;")
                             .arg(primary.name());
  // The padding is one pixel smaller on each side to make up for the border: 1 + 2 and 1 + 11
  // equal the 3 and 12 of the filled style, so the pills keep their size when the step changes.
  const QString outlined = QStringLiteral("border: 1px solid %1; border-radius: 12px; padding: 2px 11px;")
                               .arg(palette().color(QPalette::Mid).name());
  codePill_->setStyleSheet(quantityStep ? outlined : filled);
  qtyPill_->setStyleSheet(quantityStep ? filled : outlined);
  pendingChip_->setVisible(pending_.has_value());
  if (pending_) pendingChip_->setText(QStringLiteral("%1 · %2").arg(pending_->name, priceText(*pending_)));
  pendingChip_->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px; padding: 3px 10px;")
                                  .arg(tint(primary, 0.12)));

  inputBox_->setStyleSheet(QStringLiteral("#quickEntryInputBox { border: 1.5px solid %1; border-radius: 10px; }")
                               .arg((quantityStep ? kRegisterOrange : primary).name()));
  inputIcon_->setIcon(quantityStep ? QStringLiteral("tag") : QStringLiteral("sell"), IconStyle::filled);
  inputIcon_->setColor(quantityStep ? kRegisterOrange : primary);
  entry_->setPlaceholderText(quantityStep ? QStringLiteral("Enter quantity (Enter = 1)…")
                                          : QStringLiteral("Enter item code or number…"));
  // Testing for an existing validator keeps repeated calls from stacking up new ones. The pattern
  // limits only the characters: "1.2.3" can still be typed and is refused by submitQuantity().
  if (quantityStep && !entry_->validator()) {
    entry_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), entry_));
  } else if (!quantityStep && entry_->validator()) {
    // The line edit does not delete a validator it lets go of, so the old one is detached first
    // and then deleted here.
    const QValidator* old = entry_->validator();
    entry_->setValidator(nullptr);
    delete old;
  }
  cancel_->setVisible(quantityStep);

  feedbackLine_->setVisible(feedback_.has_value());
  if (feedback_) {
    const QColor colour = feedbackSuccess_ ? kRegisterGreen : kRegisterRed;
    feedbackLabel_->setText(*feedback_);
    feedbackLabel_->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    feedbackIcon_->setIcon(feedbackSuccess_ ? QStringLiteral("check_circle") : QStringLiteral("error"), IconStyle::filled);
    feedbackIcon_->setColor(colour);
    feedbackLine_->setStyleSheet(
        QStringLiteral("#quickEntryFeedback { background: %1; border-radius: 8px; }").arg(tint(colour, 0.10)));
  }
}

namespace {

// Built during static initialisation; the lambdas run only later, once a container and a holder
// widget are passed in.
const ShotRegistration kQuickEntryShot{"quick-entry", [](ProviderContainer& container, const ShotOptions&) {
  return panelOverSampleCatalogue(container, {}, [&container](QWidget* holder) -> QWidget* {
    return new QuickEntryView(container, declineOnlineImport, holder);
  });
}};

}  // namespace

// The import prompt is bound to the parent, because the view does not exist yet when its
// constructor arguments are made.
QWidget* createQuickEntryView(ProviderContainer& container, QWidget* parent) {
  return new QuickEntryView(container, registerOffImportPrompt(parent, container), parent);
}

}  // namespace morvado
