/*
 * Shows one customer's profile, frequent items and bills, each section filled by its own
 * coroutine. The constructor builds the sections empty and calls reload, which raises generation_
 * and starts three independent reads. Each read drops its answer if the screen is gone or a newer
 * reload has begun, and otherwise replaces the rows of its own section. Of the three, only
 * readCustomer switches from the centred state text to the page, so the others may fill it while
 * it is hidden. Text copies of the rows are kept beside the widgets for the header's accessors.
 */
#include "features/customers/presentation/customer_detail_screen.h"

#include "core/l10n/currency_notifier.h"
#include "core/logging/error_text.h"
#include "core/utils/currency.h"
#include "core/utils/double_text.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/card.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/dialog_button_row.h"
#include "core/widgets/list_screen_frame.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"
#include "domain/bill_label.h"
#include "features/customers/data/customer_bill_lines_hook.h"
#include "features/customers/data/customer_repository.h"
#include "features/customers/presentation/customer_display.h"
#include "core/widgets/modal_dialog.h"
#include "features/settings/data/loyalty_settings.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace morvado {

namespace {

// The least width of the list inside the scroll area, in pixels; the dialog itself gets no fixed
// width.
constexpr int kBillLinesDialogWidth = 420;

QLabel* customerSectionTitle(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  setTextStyle(label, TextStyle::titleMedium);
  return label;
}

QLabel* customerSectionNote(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  setTextStyle(label, TextStyle::bodySmall);
  return label;
}

}  // namespace

// Every widget must exist before the closing reload, which writes to the state text, both buttons
// and both notes. The frame is a local helper, so the pointers needed later are taken from it
// here.
CustomerDetailScreen::CustomerDetailScreen(ProviderContainer& container, std::int64_t customerId,
                                           CustomerDetailNavigation navigation, QWidget* parent)
    : QWidget(parent), container_(container), customerId_(customerId), navigation_(std::move(navigation)) {
  ListScreenFrame frame(this);
  frame.addHeader(QStringLiteral("Customer Details"));
  edit_ = frame.addHeaderButton(QStringLiteral("edit"), QStringLiteral("Edit"));
  delete_ = new QPushButton(materialIcon(QStringLiteral("delete"), 18, IconStyle::outlined, QColor(0xC6, 0x28, 0x28)),
                            QStringLiteral("Delete"), this);
  setButtonKind(delete_, ButtonKind::text);
  // The style sheet colours the text only; the icon gets the same red, C6 28 28, when it is made.
  delete_->setStyleSheet(QStringLiteral("color: #C62828;"));
  frame.addToHeader(delete_);

  // The state text and the scroll page share the frame below the header, and showCustomer and
  // reload show one while hiding the other.
  state_ = centredNote(QString(), this);
  frame.layout()->addWidget(state_, 1);

  QVBoxLayout* column = frame.addScrollPage(10);
  content_ = frame.scrollArea();
  QWidget* page = frame.page();

  auto* profileCard = new Card(page);
  auto* profileColumn = new QVBoxLayout(profileCard);
  profileColumn->setContentsMargins(16, 14, 16, 14);
  auto* identity = new QHBoxLayout;
  avatar_ = new QLabel(profileCard);
  avatar_->setFixedSize(64, 64);
  avatar_->setAlignment(Qt::AlignCenter);
  // A radius of 32 is half of the fixed 64 by 64 size, which turns the square label into a circle.
  avatar_->setStyleSheet(QStringLiteral("background: #E3F2FD; color: #1565C0; border-radius: 32px; font-size: 24px;"));
  identity->addWidget(avatar_);
  // This layout and tiles_ stay empty until showCustomer fills them, and it empties them again
  // before each fill.
  profile_ = new QVBoxLayout;
  identity->addLayout(profile_, 1);
  profileColumn->addLayout(identity);
  tiles_ = new QHBoxLayout;
  tiles_->setSpacing(8);
  profileColumn->addLayout(tiles_);
  column->addWidget(profileCard);

  column->addWidget(customerSectionTitle(QStringLiteral("Usually buys"), page));
  column->addWidget(
      customerSectionNote(QStringLiteral("Based on all bills linked to this profile or the same phone number."), page));
  // The note stands above its list and speaks for it when there are no rows: loading, failed or
  // empty.
  itemsNote_ = new QLabel(page);
  column->addWidget(itemsNote_);
  chips_ = new QVBoxLayout;
  chips_->setSpacing(4);
  column->addLayout(chips_);

  column->addWidget(customerSectionTitle(QStringLiteral("Purchase History"), page));
  column->addWidget(customerSectionNote(QStringLiteral("Tap a bill to see line items. Phone-only bills appear when "
                                                       "they match this customer’s number."),
                                        page));
  historyNote_ = new QLabel(page);
  column->addWidget(historyNote_);
  history_ = new QVBoxLayout;
  history_->setSpacing(0);
  column->addLayout(history_);
  column->addStretch();

  // customer_ is empty until a read has succeeded, and the edit callback may be unset, as in the
  // sample at the end, so both are tested.
  connect(edit_, &QPushButton::clicked, this, [this] {
    if (customer_ && navigation_.edit) navigation_.edit(*customer_);
  });
  // The coroutine gets a QPointer, not this, because the screen may be destroyed while the
  // question or the delete is pending.
  connect(delete_, &QPushButton::clicked, this, [this] { spawn(deleteCustomer(QPointer(this))); });
  reload();
}

// The constructor has already started a load, so the first show only sets the flag. From the
// second show on, each one reads again.
void CustomerDetailScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Back from the form, the page shows what was saved.
  if (shownOnce_) reload();
  shownOnce_ = true;
}

void CustomerDetailScreen::reload() {
  // Marks the answers of earlier reads as stale. If reload runs twice, the reads carry 1 and 2
  // while generation_ is 2, so whatever the first set brings is dropped, however late it comes.
  const int generation = ++generation_;
  state_->setText(QStringLiteral("Loading…"));
  state_->setVisible(true);
  // With the page and both buttons hidden, the customer of the previous load can't be edited or
  // deleted from here until the new read succeeds.
  content_->setVisible(false);
  edit_->setVisible(false);
  delete_->setVisible(false);
  itemsNote_->setText(QStringLiteral("Loading…"));
  historyNote_->setText(QStringLiteral("Loading…"));
  // The three reads don't wait for one another and one may fail alone, so none may rely on what
  // another has filled in.
  spawn(readCustomer(QPointer(this), generation));
  spawn(readHistory(QPointer(this), generation));
  spawn(readItems(QPointer(this), generation));
}

// isVisible also asks about the ancestors, so this is empty until the screen itself is shown, even
// if the label already has text.
QString CustomerDetailScreen::stateText() const { return state_->isVisible() ? state_->text() : QString(); }
QString CustomerDetailScreen::initialsText() const { return avatar_->text(); }
// Empty as well while reload keeps the page hidden, since the note lies inside it; the same goes
// for historyNote.
QString CustomerDetailScreen::itemsNote() const { return itemsNote_->isVisible() ? itemsNote_->text() : QString(); }
QString CustomerDetailScreen::historyNote() const {
  return historyNote_->isVisible() ? historyNote_->text() : QString();
}

// Static with a QPointer parameter, like the other coroutines here: the parameter is copied into
// the coroutine's frame and turns null when the screen is destroyed, whereas a plain this would
// dangle after the co_await.
Task<void> CustomerDetailScreen::readCustomer(QPointer<CustomerDetailScreen> self, int generation) {
  std::optional<Customer> customer;
  // The exception is kept and handled below, so that the staleness test comes first and a late
  // failure can't overwrite a newer answer.
  std::exception_ptr failure;
  try {
    customer = co_await self->container_.read(customerRepositoryProvider)->getById(self->customerId_);
  } catch (...) {
    failure = std::current_exception();
  }
  // The null test must come first, because generation_ is read through self.
  if (!self || generation != self->generation_) co_return;
  // An exception and an absent customer both leave the page and the buttons hidden as reload set
  // them; only the text differs. Dropping customer_ keeps an earlier answer from being passed to
  // the edit callback.
  if (failure || !customer) {
    self->customer_.reset();
    self->state_->setText(failure ? QStringLiteral("Error: ") + errorText(failure) : QStringLiteral("Customer not found"));
    co_return;
  }
  self->showCustomer(*customer);
}

// Swaps the state text for the page and rebuilds the profile and tiles from scratch. It leaves
// items and history alone, as they have their own reads.
void CustomerDetailScreen::showCustomer(const Customer& customer) {
  customer_ = customer;
  state_->setVisible(false);
  content_->setVisible(true);
  edit_->setVisible(true);
  delete_->setVisible(true);
  avatar_->setText(customerInitials(customer.name));

  // The widgets and their text copies are cleared together; otherwise a second load would append
  // to the first.
  clearListRows(profile_);
  profileTexts_.clear();
  // The profile card, which holds the avatar, also becomes the parent of the labels, divider and
  // tiles made below.
  QWidget* owner = avatar_->parentWidget();
  auto addProfile = [&](const QString& text, TextStyle style, bool italic = false) {
    auto* label = new QLabel(text, owner);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setTextStyle(label, style);
    if (italic) label->setStyleSheet(QStringLiteral("font-style: italic;"));
    profile_->addWidget(label);
    profileTexts_ << text;
  };
  addProfile(customer.name, TextStyle::titleLarge);
  addProfile(customer.phone, TextStyle::bodyMedium);
  // These test whether a value is present, not whether it has text. The customer form stores blank
  // optional fields as none, so they take up no line here.
  if (customer.email) addProfile(*customer.email, TextStyle::bodyMedium);
  // The divider appears once if there is an address, notes or both, and has no entry in
  // profileTexts_.
  if (customer.address || customer.notes) profile_->addWidget(new Divider(owner));
  if (customer.address) addProfile(*customer.address, TextStyle::bodyMedium);
  if (customer.notes) addProfile(*customer.notes, TextStyle::bodyMedium, true);

  clearListRows(tiles_);
  tileTexts_.clear();
  // Read at each fill, so a changed currency shows after the next load.
  const QString symbol = container_.read(currencyProvider);
  auto addTile = [&](const QString& icon, const QString& value, const QString& caption) {
    auto* tile = new Card(owner);
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(8, 8, 8, 8);
    column->addWidget(new MaterialIcon(icon, 18, IconStyle::outlined, tile), 0, Qt::AlignHCenter);
    auto* valueLabel = new QLabel(value, tile);
    setTextStyle(valueLabel, TextStyle::titleSmall);
    valueLabel->setAlignment(Qt::AlignCenter);
    auto* captionLabel = new QLabel(caption, tile);
    setTextStyle(captionLabel, TextStyle::bodySmall);
    captionLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(valueLabel);
    column->addWidget(captionLabel);
    // Equal stretch shares the row evenly, whether there are three tiles or four.
    tiles_->addWidget(tile, 1);
    tileTexts_ << caption + QLatin1Char(' ') + value;
  };
  // A total of 123456.5 rupees is written as 1,23,456.5 after the symbol.
  addTile(QStringLiteral("payments"), symbol + indianGroupedAmount(Money::fromRupees(customer.totalSpend)),
          QStringLiteral("Total Spend"));
  addTile(QStringLiteral("shopping_bag"), QString::number(customer.visitCount), QStringLiteral("Visits"));
  // Without loyalty the tile is left out altogether, so the "Since" tile moves from fourth place
  // to third.
  if (container_.read(loyaltyEnabledProvider)) {
    addTile(QStringLiteral("stars"), QString::number(customer.loyaltyPoints), QStringLiteral("Points"));
  }
  // The English locale fixes the month names whatever the system language: a customer added on 5
  // March 2024 gets "Mar 24".
  addTile(QStringLiteral("calendar_today"),
          QLocale(QLocale::English).toString(customer.createdAt.date(), QStringLiteral("MMM yy")),
          QStringLiteral("Since"));
}

Task<void> CustomerDetailScreen::readItems(QPointer<CustomerDetailScreen> self, int generation) {
  std::vector<FrequentPurchaseItem> items;
  std::exception_ptr failure;
  try {
    items = co_await self->container_.read(customerRepositoryProvider)->getTopItemsForCustomer(self->customerId_);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self || generation != self->generation_) co_return;
  clearListRows(self->chips_);
  self->itemChips_.clear();
  self->itemTooltips_.clear();
  // After a failure items is still empty, so the note is shown and the loop below adds nothing.
  self->itemsNote_->setVisible(failure || items.empty());
  if (failure) self->itemsNote_->setText(QStringLiteral("Error: ") + errorText(failure));
  if (!failure && items.empty()) self->itemsNote_->setText(QStringLiteral("No line-level history yet"));
  const QString symbol = self->container_.read(currencyProvider);
  for (const FrequentPurchaseItem& item : items) {
    const QString quantity = doubleToText(item.quantity);
    // The scroll area is only the first parent; adding the chip to chips_ hands it to the widget
    // that layout belongs to.
    auto* chip = new QWidget(self->content_);
    auto* line = new QHBoxLayout(chip);
    line->setContentsMargins(0, 0, 0, 0);
    auto* badge = new QLabel(quantity, chip);
    badge->setStyleSheet(QStringLiteral("background: #E3F2FD; color: #1565C0; border-radius: 10px; padding: 1px 6px;"));
    auto* name = new QLabel(item.name, chip);
    name->setWordWrap(true);
    line->addWidget(badge);
    line->addWidget(name, 1);
    const QString tooltip = quantity + QStringLiteral(" sold · ") + symbol + formatAmountDecimals(item.amount);
    chip->setToolTip(tooltip);
    self->chips_->addWidget(chip);
    // The chips and tooltips are appended in the same pass, so equal indexes belong to the same
    // item.
    self->itemChips_ << quantity + QLatin1Char(' ') + item.name;
    self->itemTooltips_ << tooltip;
  }
}

// Works like readItems on the bills: wait, drop a stale answer, clear, then show either the note
// or the rows.
Task<void> CustomerDetailScreen::readHistory(QPointer<CustomerDetailScreen> self, int generation) {
  std::vector<Bill> bills;
  std::exception_ptr failure;
  try {
    bills = co_await self->container_.read(customerRepositoryProvider)->getBillsForCustomer(self->customerId_);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self || generation != self->generation_) co_return;
  clearListRows(self->history_);
  self->historyTexts_.clear();
  // The button pointers must go together with the rows, since clearListRows has just taken those
  // out of the page.
  self->historyRows_.clear();
  self->historyNote_->setVisible(failure || bills.empty());
  if (failure) self->historyNote_->setText(QStringLiteral("Error loading bills: ") + errorText(failure));
  if (!failure && bills.empty()) self->historyNote_->setText(QStringLiteral("No purchases yet"));
  const QString symbol = self->container_.read(currencyProvider);
  const QLocale english(QLocale::English);
  for (const Bill& bill : bills) {
    const QString label = formatBillLabel(bill);
    // For 5 March 2024 at 14:07 this starts with "Mar 5, 2024 – 2:07 PM", in English on any
    // system.
    const QString when = english.toString(bill.billDateTime, QStringLiteral("MMM d, yyyy – h:mm AP")) +
                         QStringLiteral(" · ") + bill.paymentMode;
    const QString amount = formatCurrencyAmount(symbol, bill.totalAmount);
    auto* row = new QPushButton(self->content_);
    row->setObjectName(QStringLiteral("historyRow"));
    row->setFlat(true);
    row->setCursor(Qt::PointingHandCursor);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(8, 6, 8, 6);
    line->addWidget(new MaterialIcon(QStringLiteral("receipt_long"), 20, IconStyle::outlined, row));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(new QLabel(label, row));
    auto* whenLabel = new QLabel(when, row);
    setTextStyle(whenLabel, TextStyle::bodySmall);
    texts->addWidget(whenLabel);
    line->addLayout(texts, 1);
    line->addWidget(new QLabel(amount, row));
    line->addWidget(new MaterialIcon(QStringLiteral("chevron_right"), 20, IconStyle::outlined, row));
    // A QPushButton works out its size from its own text and icon, and this one has neither.
    // Without the minimum taken from the inner layout, the row would be too low for its two lines
    // of text.
    row->setMinimumHeight(row->layout()->sizeHint().height());
    // The id is copied because bill ends with the loop. With the screen as context, the connection
    // also ends when the screen is destroyed.
    QObject::connect(row, &QPushButton::clicked, self.data(),
                     [self, id = bill.id] { spawn(showLines(self, id)); });
    self->history_->addWidget(row);
    self->historyTexts_ << label + QStringLiteral(" | ") + when + QStringLiteral(" | ") + amount;
    self->historyRows_.push_back(row);
  }
}

// Waits for the lines first and builds the dialog only once they are there, so a failed read opens
// no window.
Task<void> CustomerDetailScreen::showLines(QPointer<CustomerDetailScreen> self, std::int64_t billId) {
  const std::optional<std::vector<BillItem>> lines = co_await self->container_.read(customerBillLinesProvider)(billId);
  if (!self) co_return;
  // No value means the lines could not be read. An empty list is a valid answer and opens a dialog
  // without rows.
  if (!lines) {
    showAppSnackBar(QStringLiteral("Could not load bill lines"), QColor(0x32, 0x32, 0x32), std::chrono::seconds(4));
    co_return;
  }
  const QString symbol = self->container_.read(currencyProvider);
  // The dialog is a child of the screen and dies with it, possibly during the wait below; the
  // QPointer then turns null.
  QPointer<QDialog> dialog = new QDialog(self);
  dialog->setObjectName(QStringLiteral("billLinesDialog"));
  dialog->setWindowTitle(QStringLiteral("Bill #%1 · lines").arg(billId));
  auto* column = new QVBoxLayout(dialog);
  auto* title = new QLabel(dialog->windowTitle(), dialog);
  setTextStyle(title, TextStyle::titleLarge);
  column->addWidget(title);
  auto* scroll = new QScrollArea(dialog);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* list = new QWidget(scroll);
  list->setMinimumWidth(kBillLinesDialogWidth);
  // The stretch added after the loop keeps a short list at the top instead of spreading its rows
  // over the height.
  scroll->setWidget(list);
  auto* rows = new QVBoxLayout(list);
  for (const BillItem& line : *lines) {
    auto* row = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* name = new QLabel(line.itemName, list);
    name->setWordWrap(true);
    texts->addWidget(name);
    auto* facts = new QLabel(QStringLiteral("Qty ") + doubleToText(line.quantity) + QStringLiteral(" · ") +
                                 doubleToText(line.taxPercent) + QStringLiteral("% tax"),
                             list);
    setTextStyle(facts, TextStyle::bodySmall);
    texts->addWidget(facts);
    row->addLayout(texts, 1);
    auto* total = new QLabel(symbol + formatAmountDecimals(line.total), list);
    setTextStyle(total, TextStyle::titleSmall);
    row->addWidget(total);
    rows->addLayout(row);
  }
  rows->addStretch();
  column->addWidget(scroll, 1);
  addDialogButtonRow(dialog, column, {});
  co_await awaitDialog(dialog);
  // Closing a dialog doesn't by itself free it, and without this each opened bill would leave one
  // behind until the screen goes.
  if (dialog) dialog->deleteLater();
}

// Asks, deletes, then leaves. Both waits can outlast the screen, so self is tested after each of
// them.
Task<void> CustomerDetailScreen::deleteCustomer(QPointer<CustomerDetailScreen> self) {
  const bool confirmed = co_await askToConfirm(
      self.data(), {.objectName = QStringLiteral("deleteCustomerDialog"),
                    .title = QStringLiteral("Delete Customer"),
                    .text = QStringLiteral("This will permanently remove this customer. Bills referencing them will "
                                           "retain the data."),
                    .confirm = QStringLiteral("Delete")});
  if (!self || !confirmed) co_return;
  try {
    co_await self->container_.read(customerRepositoryProvider)->deleteCustomer(self->customerId_);
  } catch (...) {
    // The page stays, so the customer is still in view.
    if (self) showAppSnackBar(QStringLiteral("Failed to delete: ") + errorText(std::current_exception()),
                              QColor(0xC6, 0x28, 0x28));
    co_return;
  }
  // Reached only when the delete went through. It comes last because the callback may take the
  // screen down.
  if (self && self->navigation_.close) self->navigation_.close();
}

namespace {

// The repository is held as a shared pointer over both waits, and the purchase needs the id that
// create returns.
Task<void> addSampleCustomer(ProviderContainer* container) {
  const std::shared_ptr<CustomerRepository> customers = container->read(customerRepositoryProvider);
  const std::int64_t id = co_await customers->create({.name = QStringLiteral("Asha Ramesh"),
                                                      .phone = QStringLiteral("98400 12345"),
                                                      .email = QStringLiteral("asha@example.com"),
                                                      .address = QStringLiteral("12 Anna Salai, Chennai")});
  // This amount shows both the Indian grouping and a trimmed decimal: 1,23,456.5.
  co_await customers->recordPurchase(id, 123456.5);
}

const ShotRegistration kCustomerDetailShot{
    "customer-detail", [](ProviderContainer& c, const ShotOptions&) {
      // The first customer of a fresh database has id 1; the sample makes it.
      auto* screen = new CustomerDetailScreen(c, 1, {});
      return ShotSubject{screen, [container = &c, screen = QPointer(screen)]() -> Task<void> {
                           // The inner lambda takes its values as parameters because these are
                           // copied into the coroutine's frame. Captures would stay in the lambda
                           // object, which may be gone when the coroutine resumes.
                           return [](ProviderContainer* on, QPointer<CustomerDetailScreen> shown) -> Task<void> {
                             co_await addSampleCustomer(on);
                             // The constructor's own read started before the sample customer was
                             // created, so the page has to ask again.
                             if (shown) shown->reload();
                             // Queued behind the screen's reads, so they have answered before the picture.
                             co_await on->read(customerRepositoryProvider)->getTopItemsForCustomer(1);
                           }(container, screen);
                         }};
    }};

}  // namespace

}  // namespace morvado
