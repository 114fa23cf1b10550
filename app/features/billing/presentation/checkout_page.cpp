/*
 * Takes payment for the current cart in a window over the register and has the bill saved. The
 * page holds the chosen method and the tendered text itself, reads the rest from providers, and
 * redraws through refresh when either side changes. completeTransaction starts the coroutine
 * complete, which freezes the cart in paid_, resolves the customer, asks the controller to save
 * and then closes the page through onClosed. The page can be destroyed during a wait, so the
 * coroutine holds it weakly and checks it before touching it again. Printing starts after the page
 * has closed.
 */
#include "features/billing/presentation/checkout_page.h"

#include "core/logging/error_text.h"
#include "core/l10n/app_language_notifier.h"
#include "core/l10n/app_strings.h"
#include "core/l10n/currency_notifier.h"
#include "core/logging/app_log.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"
#include "features/billing/data/checkout_bill_writer.h"
#include "features/billing/data/billing_controller.h"
#include "features/billing/data/billing_register_state.h"
#include "features/billing/data/checkout_customer.h"
#include "domain/payment_mode.h"
#include "domain/sell_unit.h"
#include "domain/upi_payment_link.h"
#include "features/billing/presentation/register_message_colors.h"
#include "features/billing/presentation/customer_tagging_checkout_selector.h"
#include "features/billing/presentation/pay_actions_row.h"
#include "features/billing/presentation/quick_pay.h"
#include "features/billing/presentation/shown_error_text.h"
#include "features/billing/presentation/bill_pdf_sharing.h"
#include "features/billing/presentation/register_dialogs.h"
#include "features/billing/presentation/register_table_controls.h"
#include "features/billing/presentation/upi_payment_dialog.h"
#include "features/customers/data/customer_repository.h"
#include "features/hardware/data/printer_status_notifier.h"
#include "features/hardware/data/receipt_texts.h"
#include "core/widgets/modal_dialog.h"
#include "features/settings/data/customer_module_settings.h"
#include "features/settings/data/indian_region.h"
#include "features/settings/data/payment_methods_notifier.h"
#include "features/settings/data/shop_profile_notifier.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace morvado {

namespace {

// Compared with the width inside the page margins, whereas kWideBarWidth is compared with the
// whole page width.
constexpr int kSideBySideWidth = 720;
constexpr int kWideBarWidth = 640;
constexpr int kSummaryMin = 280;
constexpr int kSummaryMax = 380;
constexpr int kMethodWidth = 96;
constexpr int kMethodHeight = 34;
constexpr int kMethodIconSize = 16;
constexpr int kKeypadMinHeight = 120;
constexpr int kChipHeight = 30;
constexpr int kButtonHeight = 44;
constexpr int kUpiQrSide = 132;
constexpr int kUpiQrMargin = 6;
// Offered while the shop's own list has no value yet.
const QStringList kFixedMethods{QStringLiteral("Cash"), QStringLiteral("Card"), QStringLiteral("UPI")};
// Listed in grid order, three to a row. Each text is also the key passed to tenderedAfterKey and
// part of the button's object name.
const QStringList kKeys{"1", "2", "3", "4", "5", "6", "7", "8", "9", ".", "0", "⌫"};
// "Exact" and "Clear" are commands handled by pressChip; the others are amounts, used as the
// tendered text just as they stand.
const QStringList kChips{"Exact", "10", "20", "50", "100", "Clear"};

QColor accentOf(const QWidget* widget) { return AppTheme::primaryOf(widget); }

QLabel* heading(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  setTextStyle(label, TextStyle::labelLarge);
  label->setStyleSheet(QStringLiteral("font-weight: bold; letter-spacing: 1px;"));
  return label;
}

// Empties a layout and destroys the widgets it held. A nested layout is emptied first, because
// deleting a layout does not delete the widgets placed in it.
void clearLayout(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* widget = item->widget()) delete widget;
    if (QLayout* inner = item->layout()) {
      clearLayout(inner);
    }
    // For a nested layout the item is the layout itself; for a widget it is just the wrapper
    // around it.
    delete item;
  }
}

// A blank field counts as nothing typed: "   " gives no value, "  99 " gives "99".
std::optional<QString> typed(const QLineEdit* field) {
  const QString text = field->text().trimmed();
  return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Shown on the page, which is a window of its own in front of the register.
void showMessage(const QString& text, const QColor& colour) {
  showAppSnackBar(text, colour, std::chrono::seconds(4));
}

// Takes the result by value because it runs on after the page has closed. The receipt goes first,
// as the result is moved away into the second print.
Task<void> printThenKot(ProviderContainer* container, CheckoutResult result) {
  try {
    co_await printBillReceipt(*container, result.bill, result.items);
  } catch (...) {
    // A failed receipt is logged and goes no further, so the KOT print below still runs.
    AppLog::w(QStringLiteral("Print failed during checkout"), std::current_exception());
  }
  co_await container->read(registerTableControlsProvider).printPaidBillKot(std::move(result));
}

// For a sale with the Print switch off while a printer is connected.
Task<void> kotOnly(ProviderContainer* container, CheckoutResult result) {
  co_await container->read(registerTableControlsProvider).printPaidBillKot(std::move(result));
}

// The page's window over the register: Escape is refused while the bill is saved.
class CheckoutPageDialog : public QDialog {
 public:
  CheckoutPageDialog(ProviderContainer& container, QWidget* parent) : QDialog(parent), container_(container) {}
  // Qt sends both Escape and the window's close button through reject. The page's own closing
  // calls done instead and is not held back here.
  void reject() override {
    if (container_.read(billingControllerProvider).isProcessing) return;
    QDialog::reject();
  }

 private:
  ProviderContainer& container_;
};

}  // namespace

// Works on the text, not on a number, so that half-typed amounts such as "12." survive between
// keys.
QString tenderedAfterKey(const QString& tendered, const QString& key) {
  if (key == QStringLiteral("⌫")) {
    // Deleting the last digit of "7" leaves "0", so the text is never empty after this key.
    const QString shorter = tendered.left(tendered.size() - 1);
    return shorter.isEmpty() ? QStringLiteral("0") : shorter;
  }
  // A second point is ignored. From "0" the point gives "0.", keeping the leading zero.
  if (key == QStringLiteral(".")) return tendered.contains(QLatin1Char('.')) ? tendered : tendered + key;
  const qsizetype point = tendered.indexOf(QLatin1Char('.'));
  // In "12.5" the length minus the point's position is 2, so one more digit fits; in "12.50" it is
  // 3 and the digit is dropped.
  if (point >= 0 && tendered.size() - point > 2) return tendered;  // cents are two digits
  // A lone "0" is replaced, so 0 followed by 5 reads "5" and not "05".
  return tendered == QStringLiteral("0") ? key : tendered + key;
}

// The method is chosen first because syncTendered depends on it: cash leaves the tendered text
// alone, other methods take the amount due. The widgets must exist before the customer fields are
// filled and before refresh runs.
CheckoutPage::CheckoutPage(ProviderContainer& container, Money amountDue, std::optional<QString> preferredMethod,
                           QWidget* parent)
    : QWidget(parent), container_(container) {
  setObjectName(QStringLiteral("checkoutPage"));
  // The method the register's pay row shows, among those this page offers.
  method_ = matchPaymentMethodToList(paymentMethods(), preferredMethod);
  // True when the shop's methods have not loaded, so the choice above was made from the fallback
  // list. The listener below then chooses once more when the real list arrives.
  bool methodFromDefaults = !container_.read(paymentMethodsProvider).hasValue();
  build();
  syncTendered(amountDue, false);
  applyCustomerToFields(container_.read(selectedBillingCustomerProvider));

  cart_ = container_.listen(billingControllerProvider, [this](const BillingState& cart) {
    // From the moment paying starts the page shows its own copy, so later changes to the live cart
    // must neither alter the tendered amount nor close the page.
    if (paid_) {
      refresh();
      return;
    }
    const Money total = cart.total();
    // A non-cash payment is for the full total and follows it. Cash keeps what was typed, since
    // that is the money handed over.
    if (shownTotal_ && *shownTotal_ != total && !isCash()) tendered_ = QString::fromStdString(total.decimalText());
    shownTotal_ = total;
    // Emptied elsewhere before a sale was completed here: nothing left to pay.
    if (cart.items.empty() && !completed_ && !completing_) {
      // Closing waits for the event loop, so it does not happen inside the cart's notification.
      // The cart is read again then, because it may have been filled in the meantime; a destroyed
      // page cancels the timer.
      QTimer::singleShot(0, this, [this] {
        if (container_.read(billingControllerProvider).items.empty() && !completed_) closePage();
      });
    }
    refresh();
  });
  methods_ = container_.listen(paymentMethodsProvider, [this, preferredMethod, methodFromDefaults](
                                                          const AsyncValue<QStringList>& value) mutable {
    const QStringList* list = value.value();
    // A new list changes the choice in two cases: the choice still comes from the fallback list,
    // or the chosen method is no longer offered.
    if (list && !list->isEmpty() && (methodFromDefaults || !paymentMethods().contains(method_))) {
      method_ = matchPaymentMethodToList(paymentMethods(), preferredMethod);
      methodFromDefaults = false;
      syncTendered(totalDue(), false);
    }
    refresh();
  });
  formatter_ = container_.listen(currencyFormatterProvider, [this](const CurrencyFormatter&) { refresh(); });
  profile_ = container_.listen(shopProfileProvider, [this](const ShopProfile&) { refresh(); });
  // The starting point for the listener's comparison, so that the first cart change can be
  // recognised as a change of total.
  shownTotal_ = totalDue();
  refresh();
}

// While a payment runs and after it succeeds, this is the frozen copy; otherwise the live cart.
// Methods that show amounts go through here, so they agree on one cart.
const BillingState& CheckoutPage::shownCart() const {
  return paid_ ? *paid_ : container_.read(billingControllerProvider);
}

Money CheckoutPage::totalDue() const { return shownCart().total(); }

// Text that does not parse counts as zero.
Money CheckoutPage::tenderedValue() const {
  return Money::parse(tendered_.toStdString()).value_or(Money());
}

bool CheckoutPage::isCash() const { return isCashPaymentMode(method_); }

QStringList CheckoutPage::paymentMethods() const {
  const QStringList* configured = container_.read(paymentMethodsProvider).value();
  QStringList methods = configured ? *configured : kFixedMethods;
  // Compares the whole name, ignoring case. A list with just "Cash" and "Google Pay UPI" therefore
  // still gets a plain "UPI" added in an Indian shop.
  const bool hasUpi = std::any_of(methods.begin(), methods.end(),
                                  [](const QString& method) { return method.toLower() == QStringLiteral("upi"); });
  if (isIndianRegion(container_.read(shopProfileProvider).country) && !hasUpi) methods.append(QStringLiteral("UPI"));
  return methods;
}

// Creates the fixed widgets once and leaves amounts, colours and visibility to refresh. The push
// buttons made here have autoDefault off, because in a dialog Enter in a text field would
// otherwise press one of them.
void CheckoutPage::build() {
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(12, 8, 12, 8);

  auto* header = new QHBoxLayout;
  auto* icon = new QLabel(QStringLiteral("🧾"), this);
  title_ = new QLabel(this);
  title_->setObjectName(QStringLiteral("checkoutTitle"));
  setTextStyle(title_, TextStyle::titleLarge);
  title_->setMinimumWidth(0);
  // With the Ignored policy a long title is cut off instead of forcing the window wider.
  title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  close_ = new QPushButton(QStringLiteral("✕"), this);
  close_->setObjectName(QStringLiteral("close"));
  close_->setFlat(true);
  close_->setAutoDefault(false);
  close_->setStyleSheet(registerTextColour(kRegisterRed) + QStringLiteral(" font-size: 18px;"));
  // Follows the same rule as the dialog's reject: no leaving while the bill is being saved.
  connect(close_, &QPushButton::clicked, this, [this] {
    if (!container_.read(billingControllerProvider).isProcessing) closePage();
  });
  header->addWidget(icon);
  header->addWidget(title_, 1);
  header->addWidget(close_);
  page->addLayout(header);

  // Order summary.
  summaryPanel_ = new QWidget(this);
  auto* summary = new QVBoxLayout(summaryPanel_);
  summary->setContentsMargins(0, 0, 0, 0);
  summary->addWidget(heading(QStringLiteral("ORDER SUMMARY"), summaryPanel_));
  auto* scroll = new QScrollArea(summaryPanel_);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* scrolled = new QWidget(scroll);
  auto* inner = new QVBoxLayout(scrolled);
  summaryRows_ = new QVBoxLayout;
  inner->addLayout(summaryRows_);
  auto* divider = new QFrame(scrolled);
  divider->setFrameShape(QFrame::HLine);
  inner->addWidget(divider);
  auto* totals = new QGridLayout;
  // Takes the pointers by reference so it can fill the members directly. The labels and values
  // share one grid, which keeps the amounts aligned.
  auto addTotal = [&](QLabel*& label, QLabel*& value, const QString& text, int row) {
    label = new QLabel(text, scrolled);
    value = new QLabel(scrolled);
    value->setAlignment(Qt::AlignRight);
    totals->addWidget(label, row, 0);
    totals->addWidget(value, row, 1);
  };
  // Kept local because this caption is not changed or hidden later, unlike the other three.
  QLabel* subtotalLabel = nullptr;
  addTotal(subtotalLabel, subtotal_, QStringLiteral("Subtotal"), 0);
  addTotal(taxLabel_, tax_, QStringLiteral("Tax"), 1);
  addTotal(discountLabel_, discount_, QStringLiteral("Discount"), 2);
  addTotal(countLabel_, count_, QStringLiteral("Items"), 3);
  discount_->setStyleSheet(registerTextColour(kRegisterGreen));
  inner->addLayout(totals);

  billInfo_ = new QWidget(scrolled);
  auto* info = new QVBoxLayout(billInfo_);
  info->setContentsMargins(0, 8, 0, 0);
  info->addWidget(heading(QStringLiteral("BILL INFO"), billInfo_));
  // Choosing a customer overwrites the name and phone fields, including anything typed there.
  customerSelector_ = new BillingCheckoutCustomerSelector(
      container_, [this](const std::optional<Customer>& customer) { applyCustomerToFields(customer); }, billInfo_);
  info->addWidget(customerSelector_);
  name_ = new QLineEdit(billInfo_);
  name_->setObjectName(QStringLiteral("customerName"));
  name_->setPlaceholderText(QStringLiteral("Customer name (optional)"));
  phone_ = new QLineEdit(billInfo_);
  phone_->setObjectName(QStringLiteral("customerPhone"));
  phone_->setPlaceholderText(QStringLiteral("Customer phone (optional)"));
  phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  info->addWidget(name_);
  info->addWidget(phone_);
  inner->addWidget(billInfo_);
  inner->addStretch();
  scroll->setWidget(scrolled);
  summary->addWidget(scroll, 1);

  // Payment.
  paymentPanel_ = new QWidget(this);
  auto* payment = new QVBoxLayout(paymentPanel_);
  payment->setContentsMargins(0, 0, 0, 0);
  payment->addWidget(heading(QStringLiteral("PAYMENT METHOD"), paymentPanel_));
  auto* methodsHolder = new QWidget(paymentPanel_);
  methodRow_ = new QHBoxLayout(methodsHolder);
  methodRow_->setContentsMargins(0, 0, 0, 0);
  // Many methods scroll sideways; the fixed height keeps the row from taking room from the keypad.
  auto* methodsScroll = new QScrollArea(paymentPanel_);
  methodsScroll->setWidgetResizable(true);
  methodsScroll->setFrameShape(QFrame::NoFrame);
  methodsScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  methodsScroll->setFixedHeight(kMethodHeight + 16);
  methodsScroll->setWidget(methodsHolder);
  payment->addWidget(methodsScroll);

  cashTiles_ = new QWidget(paymentPanel_);
  auto* tiles = new QHBoxLayout(cashTiles_);
  tiles->setContentsMargins(0, 0, 0, 0);
  tenderedTile_ = new QLabel(cashTiles_);
  tenderedTile_->setObjectName(QStringLiteral("tenderedTile"));
  changeTile_ = new QLabel(cashTiles_);
  changeTile_->setObjectName(QStringLiteral("changeTile"));
  tiles->addWidget(tenderedTile_, 1);
  tiles->addWidget(changeTile_, 1);
  chargeTile_ = new QLabel(paymentPanel_);
  chargeTile_->setObjectName(QStringLiteral("chargeTile"));
  // The tile texts carry HTML for a small caption over a large amount, so the format is set to
  // rich text explicitly.
  for (QLabel* tile : {tenderedTile_, changeTile_, chargeTile_}) {
    tile->setTextFormat(Qt::RichText);
    tile->setMinimumHeight(52);
  }
  payment->addWidget(cashTiles_);
  payment->addWidget(chargeTile_);

  upiPanel_ = new QWidget(paymentPanel_);
  upiRow_ = new QHBoxLayout(upiPanel_);
  upiRow_->setContentsMargins(0, 4, 0, 4);
  auto* upiTexts = new QVBoxLayout;
  upiTitle_ = new QLabel(upiPanel_);
  upiTitle_->setStyleSheet(QStringLiteral("font-weight: bold;"));
  upiId_ = new QLabel(upiPanel_);
  upiId_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  upiText_ = new QLabel(upiPanel_);
  upiText_->setObjectName(QStringLiteral("upiMessage"));
  upiText_->setWordWrap(true);
  upiTexts->addWidget(upiTitle_);
  upiTexts->addWidget(upiId_);
  upiTexts->addWidget(upiText_);
  upiTexts->addStretch();
  upiRow_->addLayout(upiTexts, 1);
  payment->addWidget(upiPanel_);

  keypad_ = new QWidget(paymentPanel_);
  keypad_->setObjectName(QStringLiteral("keypad"));
  keypad_->setMinimumHeight(kKeypadMinHeight);
  keypad_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  auto* keys = new QGridLayout(keypad_);
  keys->setSpacing(4);
  keys->setContentsMargins(0, 0, 0, 0);
  for (int i = 0; i < kKeys.size(); ++i) {
    const QString key = kKeys[i];
    auto* button = new QPushButton(key, keypad_);
    button->setObjectName(QStringLiteral("key_") + key);
    button->setAutoDefault(false);
    // Without focus, a click on a key leaves the cursor in the customer field where it was.
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    button->setMinimumHeight(24);
    button->setStyleSheet(key == QStringLiteral("⌫") ? registerTextColour(kRegisterRed) + QStringLiteral(" font-size: 18px;")
                                                     : QStringLiteral("font-size: 18px; font-weight: bold;"));
    connect(button, &QPushButton::clicked, this, [this, key] { pressKey(key); });
    // Index 11, the delete key, lands in row 3, column 2, at the bottom right.
    keys->addWidget(button, i / 3, i % 3);
  }
  payment->addWidget(keypad_, 1);

  chips_ = new QWidget(paymentPanel_);
  auto* chipRow = new QHBoxLayout(chips_);
  chipRow->setContentsMargins(0, 0, 0, 0);
  for (const QString& chip : kChips) {
    // Made without a text, since the amounts are formatted in the shop's currency on each refresh.
    // The object name keeps the raw chip, which is how the button is found again.
    auto* button = new QPushButton(chips_);
    button->setObjectName(QStringLiteral("chip_") + chip);
    button->setFixedHeight(kChipHeight);
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QPushButton::clicked, this, [this, chip] { pressChip(chip); });
    chipRow->addWidget(button);
  }
  auto* chipScroll = new QScrollArea(paymentPanel_);
  chipScroll->setWidgetResizable(true);
  chipScroll->setFrameShape(QFrame::NoFrame);
  chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  chipScroll->setFixedHeight(kChipHeight + 6);
  chipScroll->setWidget(chips_);
  payment->addWidget(chipScroll);

  nonCash_ = new QWidget(paymentPanel_);
  auto* nonCash = new QVBoxLayout(nonCash_);
  nonCash->addStretch();
  auto* full = new QLabel(QStringLiteral("Full amount will be charged"), nonCash_);
  full->setAlignment(Qt::AlignCenter);
  nonCashVia_ = new QLabel(nonCash_);
  nonCashVia_->setAlignment(Qt::AlignCenter);
  nonCash->addWidget(full);
  nonCash->addWidget(nonCashVia_);
  nonCash->addStretch();
  // Has the same stretch as the keypad. One of the two is hidden at a time, so the visible one
  // fills the space between the tiles and the bottom bar.
  payment->addWidget(nonCash_, 1);

  body_ = new QBoxLayout(QBoxLayout::LeftToRight);
  body_->addWidget(summaryPanel_);
  body_->addWidget(paymentPanel_, 1);
  page->addLayout(body_, 1);

  // Bottom bar.
  bottomBar_ = new QWidget(this);
  barGrid_ = new QGridLayout(bottomBar_);
  barGrid_->setContentsMargins(0, 6, 0, 0);
  print_ = new QCheckBox(QStringLiteral("Print"), bottomBar_);
  print_->setObjectName(QStringLiteral("printSwitch"));
  print_->setChecked(true);
  email_ = new QCheckBox(QStringLiteral("Email"), bottomBar_);
  // Nothing reads it: no receipt is e-mailed from here.
  email_->setObjectName(QStringLiteral("emailSwitch"));
  // The refresh recolours the switch, whose style depends on whether it is checked.
  for (QCheckBox* toggle : {print_, email_}) connect(toggle, &QCheckBox::toggled, this, &CheckoutPage::refresh);
  changeBadge_ = new QLabel(bottomBar_);
  changeBadge_->setObjectName(QStringLiteral("changeBadge"));
  changeBadge_->setStyleSheet(
      QStringLiteral("background: %1; color: white; border-radius: 10px; padding: 4px 10px;").arg(kRegisterGreen.name()));
  totalBlock_ = new QWidget(bottomBar_);
  auto* totalColumn = new QVBoxLayout(totalBlock_);
  totalColumn->setContentsMargins(0, 0, 0, 0);
  totalColumn->setSpacing(0);
  auto* totalCaption = new QLabel(QStringLiteral("TOTAL DUE"), totalBlock_);
  setTextStyle(totalCaption, TextStyle::labelSmall);
  totalCaption->setAlignment(Qt::AlignRight);
  totalValue_ = new QLabel(totalBlock_);
  totalValue_->setObjectName(QStringLiteral("totalDue"));
  totalValue_->setAlignment(Qt::AlignRight);
  totalValue_->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold;"));
  totalColumn->addWidget(totalCaption);
  totalColumn->addWidget(totalValue_);
  complete_ = new QPushButton(bottomBar_);
  complete_->setObjectName(QStringLiteral("complete"));
  complete_->setFixedHeight(kButtonHeight);
  complete_->setStyleSheet(QStringLiteral("QPushButton { padding: 0 12px; }"));
  complete_->setAutoDefault(false);
  setButtonKind(complete_, ButtonKind::filled);
  connect(complete_, &QPushButton::clicked, this, &CheckoutPage::completeTransaction);
  page->addWidget(bottomBar_);
  // The bottom bar's widgets are not in its grid until this call places them.
  applyBreakpoints();
}

void CheckoutPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  applyBreakpoints();
}

// Chooses between two layouts for the body and two for the bottom bar, each by its own width
// limit. It runs on every resize, so it has to undo what the other layout had set.
void CheckoutPage::applyBreakpoints() {
  // The 24 is the page's left and right margins of 12 each.
  const int bodyWidth = width() - 24;
  sideBySide_ = bodyWidth >= kSideBySideWidth;
  body_->setDirection(sideBySide_ ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  // Stacked, summary and payment share the height 2 to 3. Side by side, the summary has a fixed
  // width and the payment panel takes the rest.
  body_->setStretchFactor(summaryPanel_, sideBySide_ ? 0 : 2);
  body_->setStretchFactor(paymentPanel_, sideBySide_ ? 1 : 3);
  if (sideBySide_) {
    // A body of 1000 gives the summary 340. At 720 the share is 244 and is raised to 280; at 1200
    // it is 408 and is cut to 380.
    summaryPanel_->setFixedWidth(std::clamp(bodyWidth * 34 / 100, kSummaryMin, kSummaryMax));
  } else {
    // setFixedWidth sets both the minimum and the maximum, so both have to be released when the
    // panels are stacked.
    summaryPanel_->setMinimumWidth(0);
    summaryPanel_->setMaximumWidth(QWIDGETSIZE_MAX);
  }

  const bool wide = width() >= kWideBarWidth;
  // Rearranges the bar just when the limit is crossed. The count test lets the first call through
  // while the grid is still empty.
  if (wide == wideBar_ && barGrid_->count() > 0) return;
  wideBar_ = wide;
  for (QWidget* widget : std::initializer_list<QWidget*>{print_, email_, changeBadge_, totalBlock_, complete_}) {
    barGrid_->removeWidget(widget);
  }
  for (int column = 0; column < 6; ++column) barGrid_->setColumnStretch(column, 0);
  if (wide) {
    barGrid_->addWidget(print_, 0, 0);
    barGrid_->addWidget(email_, 0, 1);
    barGrid_->addWidget(changeBadge_, 0, 2);
    barGrid_->setColumnStretch(3, 1);
    barGrid_->addWidget(totalBlock_, 0, 4);
    barGrid_->addWidget(complete_, 0, 5);
    complete_->setMinimumWidth(220);
  } else {
    barGrid_->addWidget(print_, 0, 0);
    barGrid_->addWidget(email_, 0, 1);
    barGrid_->addWidget(changeBadge_, 0, 2);
    barGrid_->setColumnStretch(3, 1);
    barGrid_->addWidget(totalBlock_, 0, 4);
    // On a narrow page the button gets a second row of its own across the five columns.
    barGrid_->addWidget(complete_, 1, 0, 1, 5);
    complete_->setMinimumWidth(0);
  }
}

// Cash is reset to 0 on request and otherwise left as typed; any other method takes the full
// total, whatever resetCash says.
void CheckoutPage::syncTendered(Money total, bool resetCash) {
  if (isCash()) {
    if (resetCash) tendered_ = QStringLiteral("0");
  } else {
    tendered_ = QString::fromStdString(total.decimalText());
  }
}

// Changing from a card to cash starts at 0, so the full total set for the card does not pass for
// cash received.
void CheckoutPage::selectPaymentMethod(const QString& method) {
  method_ = method;
  syncTendered(totalDue(), true);
  refresh();
}

void CheckoutPage::pressKey(const QString& key) {
  tendered_ = tenderedAfterKey(tendered_, key);
  refresh();
}

// A chip replaces the amount and does not add to it: 100 followed by 50 gives 50.
void CheckoutPage::pressChip(const QString& chip) {
  if (chip == QStringLiteral("Exact")) {
    tendered_ = QString::fromStdString(totalDue().decimalText());
  } else if (chip == QStringLiteral("Clear")) {
    tendered_ = QStringLiteral("0");
  } else {
    tendered_ = chip;
  }
  refresh();
}

// Compares amounts, not texts, so a typed "50.00" lights the 50 chip. "Exact" is tested first:
// with a total of 100 and 100 tendered, it alone is lit.
QStringList CheckoutPage::selectedChips() const {
  const Money tendered = tenderedValue();
  if (tendered == totalDue()) return {QStringLiteral("Exact")};
  for (const QString& chip : kChips) {
    // A chip whose text gives no amount yields an empty optional, which equals no tendered value.
    if (Money::parse(chip.toStdString()) == tendered) return {chip};
  }
  return {};
}

QString CheckoutPage::titleText() const { return title_->text(); }
// Tests isHidden and not isVisible, because a widget on a page that is not on screen yet is never
// visible, even if it was not hidden itself.
QString CheckoutPage::changeBadgeText() const { return changeBadge_->isHidden() ? QString() : changeBadge_->text(); }
QString CheckoutPage::upiMessage() const { return upiPanel_->isHidden() ? QString() : upiText_->text(); }
int CheckoutPage::keypadHeight() const { return keypad_->height(); }

// Brings the whole page in line with the current state. Code that changes the method, the tendered
// text or paid_ relies on a refresh afterwards, as the widgets do not follow those fields by
// themselves.
void CheckoutPage::refresh() {
  // Read from the live controller even when the amounts come from the frozen cart, since the
  // saving flag in that copy is from before the save.
  const bool saving = container_.read(billingControllerProvider).isProcessing;
  const BillingState& cart = shownCart();
  const CurrencyFormatter& money = container_.read(currencyFormatterProvider);
  const Money total = cart.total();
  title_->setText(saving ? QStringLiteral("Saving bill…")
                                    : QStringLiteral("Checkout · ") + method_ + QStringLiteral(" · ") +
                                          money.format(total.rupees(), true));
  close_->setEnabled(!saving);
  refreshSummary();
  refreshPayment();

  const QColor accent = accentOf(this);
  for (QCheckBox* toggle : {print_, email_}) {
    toggle->setStyleSheet(toggle->isChecked() ? registerTextColour(accent) : QString());
  }
  const Money change = tenderedValue() - total;
  changeBadge_->setText(QStringLiteral("Change ") + money.format(change.rupees()));
  // With 100 tendered for 80 the badge shows 20. For an exact or short amount the difference is
  // zero or negative and the badge stays hidden.
  changeBadge_->setVisible(isCash() && change > Money());
  totalValue_->setText(money.format(total.rupees(), true));
  complete_->setText(saving ? QStringLiteral("Saving…") : QStringLiteral("✓ Complete Transaction"));
  // After a saved sale the page can stay open for the PDF choice; the last condition keeps the
  // same sale from being completed again in that time.
  complete_->setEnabled(!cart.items.empty() && !saving && !(completed_ && !closed_));
}

// Builds the line rows anew each time, while the totals and customer fields are kept and updated.
// Keeping the fields preserves typed text across refreshes.
void CheckoutPage::refreshSummary() {
  const BillingState& cart = shownCart();
  const CurrencyFormatter& money = container_.read(currencyFormatterProvider);
  const ShopProfile profile = container_.read(shopProfileProvider);
  clearLayout(summaryRows_);
  if (cart.items.empty()) {
    summaryRows_->addWidget(new QLabel(QStringLiteral("No items in cart"), summaryPanel_));
  }
  // Stacked panels have less height, so a long name gets two lines there instead of four.
  const int nameLines = sideBySide_ ? 4 : 2;
  for (const CartItem& line : cart.items) {
    auto* row = new QWidget(summaryPanel_);
    row->setObjectName(QStringLiteral("summaryLine"));
    auto* grid = new QGridLayout(row);
    grid->setContentsMargins(0, 2, 0, 2);
    auto* name = new QLabel(line.item.name, row);
    name->setWordWrap(true);
    // A height limit cuts the wrapped name: with a line spacing of 16 and two lines, it may be 34
    // high.
    name->setMaximumHeight(name->fontMetrics().lineSpacing() * nameLines + 2);
    auto* quantity = new QLabel(sellUnitFromStorage(line.item.sellUnit).formatQtyWithUnit(line.quantity), row);
    setTextStyle(quantity, TextStyle::bodySmall);
    auto* amount = new QLabel(money.format(line.total().rupees()), row);
    amount->setAlignment(Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(name, 0, 0);
    grid->addWidget(quantity, 1, 0);
    // Spans the name and quantity rows, so the amount sits beside both.
    grid->addWidget(amount, 0, 1, 2, 1);
    grid->setColumnStretch(0, 1);
    summaryRows_->addWidget(row);
  }
  const CartTotals totals = cart.totals();
  subtotal_->setText(money.format(totals.subtotal.rupees()));
  taxLabel_->setText(profile.pricesIncludeTax ? QStringLiteral("Tax (included)") : QStringLiteral("Tax"));
  tax_->setText(money.format(totals.taxAmount.rupees()));
  // A zero discount hides caption and value together, so no empty "-0" row is left.
  const bool discounted = totals.totalDiscount > Money();
  discountLabel_->setVisible(discounted);
  discount_->setVisible(discounted);
  discount_->setText(QStringLiteral("-") + money.format(totals.totalDiscount.rupees()));
  const QString countText = profile.receiptItemCountLabel.trimmed();
  // A blank receipt label in the shop profile falls back to "Items".
  countLabel_->setText(countText.isEmpty() ? QStringLiteral("Items") : countText);
  count_->setText(formatReceiptQty(cart.totalQuantity()));
  countLabel_->setVisible(!cart.items.empty());
  count_->setVisible(!cart.items.empty());
  const bool customers = container_.read(customerModuleVisibleProvider);
  // The section is needed when either of its parts is: the customer selector or the editable name
  // and phone. Each part is then shown by its own setting.
  billInfo_->setVisible(customers || profile.allowBillModification);
  customerSelector_->setVisible(customers);
  name_->setVisible(profile.allowBillModification);
  phone_->setVisible(profile.allowBillModification);
}

// Recreates the method buttons, because the offered list can change, and updates the fixed tiles
// and chips in place.
void CheckoutPage::refreshPayment() {
  const CurrencyFormatter& money = container_.read(currencyFormatterProvider);
  const QColor accent = accentOf(this);
  const Money total = totalDue();
  clearLayout(methodRow_);
  for (const QString& method : paymentMethods()) {
    const bool chosen = method == method_;
    auto* option = new QPushButton(methodRow_->parentWidget());
    option->setObjectName(QStringLiteral("method_") + method);
    option->setFixedSize(kMethodWidth, kMethodHeight);
    option->setAutoDefault(false);
    option->setToolTip(method);
    option->setIcon(materialIcon(paymentMethodIcon(method), kMethodIconSize, IconStyle::filled,
                                 chosen ? QColor(Qt::white) : accent));
    option->setIconSize(QSize(kMethodIconSize, kMethodIconSize));
    option->setStyleSheet(chosen ? QStringLiteral("background: %1; color: white; border-radius: 6px; padding: 0 6px;")
                                       .arg(accent.name())
                                 : QStringLiteral("border: 1px solid %1; border-radius: 6px; padding: 0 6px;")
                                       .arg(accent.name()));
    // A shop's own long name ("Google Pay UPI") ends in "…" on its button; the tooltip has it whole.
    option->ensurePolished();
    // The room for text is 96 minus 16 for the icon, 4 for the gap, 12 for the padding and 2 for
    // the border, which is 62 pixels.
    const int textRoom = kMethodWidth - kMethodIconSize - 4 - 2 * 6 - 2;
    // Qt reads a single "&" on a button as a shortcut mark, so "A&B" has to be set as "A&&B".
    // Doubling comes after shortening, so the extra sign neither counts towards the width nor gets
    // cut in half.
    option->setText(option->fontMetrics().elidedText(method, Qt::ElideRight, textRoom).replace(QLatin1Char('&'), QStringLiteral("&&")));
    connect(option, &QPushButton::clicked, this, [this, method] { selectPaymentMethod(method); });
    methodRow_->addWidget(option);
  }
  methodRow_->addStretch();

  const bool cash = isCash();
  const QString tile = QStringLiteral("<div style='font-size:11px'>%1</div><div style='font-size:20px; "
                                      "font-weight:bold; %3'>%2</div>");
  // Passing the three values in one arg call fills them in together, so a "%" sequence inside one
  // value is not taken for a placeholder.
  tenderedTile_->setText(tile.arg(QStringLiteral("TENDERED"), money.format(tenderedValue().rupees()), QString()));
  // Kept at zero or above: 50 tendered for 80 shows a change of 0, not -30.
  changeTile_->setText(tile.arg(QStringLiteral("CHANGE"), money.format(max(Money(), tenderedValue() - total).rupees()),
                                registerTextColour(kRegisterGreen)));
  chargeTile_->setText(tile.arg(QStringLiteral("AMOUNT TO CHARGE"), money.format(total.rupees(), true), QString()));
  cashTiles_->setVisible(cash);
  chargeTile_->setVisible(!cash);
  keypad_->setVisible(cash);
  // The parent of chips_ is the scroll area's viewport and the next one up is the scroll area.
  // Hiding chips_ alone would leave an empty strip of fixed height.
  chips_->parentWidget()->parentWidget()->setVisible(cash);
  nonCash_->setVisible(!cash);
  nonCashVia_->setText(QStringLiteral("via ") + method_);

  const QStringList selected = selectedChips();
  for (const QString& chip : kChips) {
    auto* button = chips_->findChild<QPushButton*>(QStringLiteral("chip_") + chip);
    bool isAmount = false;
    // The number test separates amounts from commands: "50" is shown as money, "Exact" and "Clear"
    // keep their words.
    const double amount = chip.toDouble(&isAmount);
    button->setText(isAmount ? money.format(amount) : chip);
    const QString ink = chip == QStringLiteral("Clear") ? kRegisterRed.name() : accent.name();
    button->setStyleSheet(selected.contains(chip)
                              ? QStringLiteral("background: %1; color: white; border: 1.5px solid %1; "
                                               "border-radius: 14px; padding: 0 10px;")
                                    .arg(accent.name())
                              : QStringLiteral("color: %1; border: 1px solid %1; border-radius: 14px; padding: 0 10px;")
                                    .arg(ink));
  }
  refreshUpiPanel();
}

// Shows a payment QR for an Indian shop when a UPI method is chosen. The code carries the amount,
// so it has to follow each change of the total.
void CheckoutPage::refreshUpiPanel() {
  const ShopProfile profile = container_.read(shopProfileProvider);
  const bool show = isIndianRegion(profile.country) && isUpiPaymentMode(method_);
  upiPanel_->setVisible(show);
  const Money total = totalDue();
  const QString id = profile.upiId.trimmed();
  // An empty link means there is nothing to scan: the panel is hidden, the ID does not look right,
  // or the total is zero or less.
  const QString link = show && looksLikeUpiId(id) && total > Money() ? upiLinkForShop(profile, total) : QString();
  // The code is drawn again only when its link changed, not on every key press. The second test
  // makes sure the first call creates something even though the link is empty.
  if (link != upiLink_ || !upiQr_) {
    upiLink_ = link;
    delete upiQr_;
    if (link.isEmpty()) {
      auto* placeholder = new QLabel(QStringLiteral("▦"), upiPanel_);
      placeholder->setFixedSize(kUpiQrSide, kUpiQrSide);
      placeholder->setAlignment(Qt::AlignCenter);
      placeholder->setStyleSheet(QStringLiteral("font-size: 48px;"));
      upiQr_ = placeholder;
    } else {
      upiQr_ = new UpiQrView(link, kUpiQrSide, kUpiQrMargin, upiPanel_);
    }
    upiQr_->setObjectName(QStringLiteral("upiQr"));
    // The new widget goes in front of the texts, where the deleted one was.
    upiRow_->insertWidget(0, upiQr_);
  }
  upiTitle_->setText(AppStrings::t(container_.read(appLanguageProvider), QStringLiteral("upi_payment")));
  upiId_->setText(id);
  upiId_->setVisible(!id.isEmpty());
  const CurrencyFormatter& money = container_.read(currencyFormatterProvider);
  if (id.isEmpty()) {
    upiText_->setText(QStringLiteral("Add UPI ID in Shop Profile to show a payment QR"));
    upiText_->setStyleSheet(QString());
  } else if (!looksLikeUpiId(id)) {
    upiText_->setText(QStringLiteral("UPI ID looks invalid (expected name@bank)"));
    upiText_->setStyleSheet(registerTextColour(kRegisterRed));
  } else {
    // With a usable ID but nothing to pay, the message is left blank beside the placeholder.
    upiText_->setText(link.isEmpty() ? QString()
                                     : QStringLiteral("Customer scans to pay ") + money.format(total.rupees(), true) +
                                           QStringLiteral(" — amount is pre-filled."));
    upiText_->setStyleSheet(QString());
  }
}

// Having no customer clears both fields, so the details of an earlier customer do not stay on the
// bill.
void CheckoutPage::applyCustomerToFields(const std::optional<Customer>& customer) {
  name_->setText(customer ? customer->name : QString());
  phone_->setText(customer ? customer->phone : QString());
}

void CheckoutPage::closePage() {
  // Several paths can ask to close, among them the button, the emptied cart and the finished sale;
  // onClosed runs for the first one alone.
  if (closed_) return;
  closed_ = true;
  // Reports whether a sale was saved, so completed_ has to be set before closing.
  if (onClosed) onClosed(completed_);
}

void CheckoutPage::completeTransaction() {
  if (completing_ || container_.read(billingControllerProvider).isProcessing) return;
  // Set before the coroutine starts. Looking up the customer comes before the controller is asked
  // to save, so its own flag alone would not stop a second click during that wait.
  completing_ = true;
  spawn(complete(this, &container_));
}

// Runs one sale from the checks to printing. The page is passed as a weak pointer, and what later
// steps need is read before the first wait or comes with the result.
Task<void> CheckoutPage::complete(QPointer<CheckoutPage> self, ProviderContainer* container) {
  // Cleared however the completion ends, also when the page goes first.
  struct Running {
    QPointer<CheckoutPage> page;
    // Runs after the paths below have reset paid_, so after a failure this refresh shows the live
    // cart again.
    ~Running() {
      if (page) {
        page->completing_ = false;
        page->refresh();
      }
    }
  } running{self};

  const BillingState& cart = container->read(billingControllerProvider);
  if (cart.items.empty()) {
    showMessage(QStringLiteral("Cart is empty."), kRegisterRed);
    self->closePage();
    co_return;
  }
  const Money total = cart.total();
  // Only cash can fall short: 79.99 for a total of 80.00 is refused, and an equal amount passes.
  if (self->isCash() && self->tenderedValue() < total) {
    showMessage(QStringLiteral("Amount tendered is less than total amount!"), kRegisterRed);
    co_return;
  }
  // A copy, because the live cart can change or be emptied while the bill is saved. The failure
  // paths below must reset it, or the page would go on showing the frozen cart.
  self->paid_ = cart;
  // The printer, the profile, the switch and the method are fixed before the wait, so changing
  // them during the save does not affect this sale.
  const PrinterStatus printer = container->read(printerStatusProvider);
  const ShopProfile profile = container->read(shopProfileProvider);
  const bool printOn = self->print_->isChecked();
  const QString method = self->method_;
  // When bill changes are not allowed the fields are hidden but can still hold the chosen
  // customer's details, so they are not treated as typed.
  const std::optional<QString> typedName = profile.allowBillModification ? typed(self->name_) : std::nullopt;
  const std::optional<QString> typedPhone = profile.allowBillModification ? typed(self->phone_) : std::nullopt;
  try {
    const ResolvedBillCustomer who = co_await resolveBillCustomer(
        *container->read(customerRepositoryProvider), container->read(customerModuleVisibleProvider),
        container->read(selectedBillingCustomerProvider), typedName, typedPhone);
    std::optional<CheckoutResult> result =
        co_await container->notifier(billingControllerProvider)->checkoutAndPrint(method, who.id, who.name, who.phone);
    if (!self) co_return;
    // A save that fails without an exception arrives as an empty result. The cart stays on the
    // page for another try.
    if (!result) {
      self->paid_.reset();
      showMessage(QStringLiteral("Checkout failed to save."), kRegisterRed);
      co_return;
    }
    // Set as soon as the bill is saved, before anything else can close the page and report no
    // sale.
    self->completed_ = true;
    container->notifier(printCountProvider)->update([](int count) { return count + 1; });
    // These concern steps after the save. The bill stands, so they are shown as warnings and the
    // sale goes on as completed.
    for (const QString& failure : result->followUpFailures) showMessage(failure, kRegisterOrange);
    const bool willPrint = printOn && printer.connected;
    showMessage(willPrint ? QStringLiteral("Transaction completed successfully!")
                          : QStringLiteral("Bill saved successfully."),
                kRegisterGreen);
    if (printOn && !printer.connected) {
      // Without a printer the bill is offered as a PDF. The page closes after that choice, since
      // the dialog is opened over it.
      co_await showBillPdfOptions(self, *container, result->bill, result->items,
                                  QStringLiteral("No printer connected — the bill is saved."));
      if (!self) co_return;
    }
    self->closePage();
    // With a printer connected, the Print switch decides between receipt plus KOT and KOT alone;
    // without one, neither is started. The tasks take the result with them and do not need the
    // page.
    if (willPrint) {
      spawn(printThenKot(container, std::move(*result)));
    } else if (printer.connected) {
      spawn(kotOnly(container, std::move(*result)));
    }
  } catch (const CheckoutRefused& refused) {
    // A refusal carries its own message for the cashier and is not logged, unlike the unexpected
    // errors below.
    if (self) {
      self->paid_.reset();
      showMessage(QString::fromStdString(refused.what()), kRegisterRed);
    }
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    AppLog::w(QStringLiteral("Checkout failed"), error);
    // The log entry above is written even if the page is gone; the message is shown only while it
    // still exists.
    if (self) {
      self->paid_.reset();
      showMessage(QStringLiteral("Error: ") + shownErrorText(errorText(error)), kRegisterRed);
    }
  }
}

// Gives true when a sale was saved and false when the page was left without one.
Task<bool> openCheckoutPage(QWidget* host, ProviderContainer& container) {
  QWidget* window = host ? host->window() : nullptr;
  QPointer<CheckoutPageDialog> dialog = new CheckoutPageDialog(container, window);
  dialog->setObjectName(QStringLiteral("checkoutPageWindow"));
  // Closing destroys the dialog and the page in it, which is why the handler below holds a weak
  // pointer.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  auto* column = new QVBoxLayout(dialog);
  column->setContentsMargins(0, 0, 0, 0);
  // The total and the method are taken at opening; later cart changes reach the page through its
  // own listeners.
  auto* page = new CheckoutPage(container, container.read(billingControllerProvider).total(),
                                shownPayMethod(container), dialog);
  column->addWidget(page);
  page->onClosed = [dialog](bool saved) {
    if (dialog) dialog->done(saved ? QDialog::Accepted : QDialog::Rejected);
  };
  // Takes the size of the register's window, so that the page covers it.
  if (window) dialog->resize(window->size());
  co_return co_await awaitDialog(dialog.data()) == QDialog::Accepted;
}

// Fills the cart with sample lines for a picture of the page. They come to 2 × 90 + 3 × 35 + 70 =
// 355 before any tax.
const ShotRegistration kCheckoutShot{"checkout", [](ProviderContainer& container) -> QWidget* {
  std::vector<CartItem> lines;
  for (const auto& [name, price, quantity] : {std::tuple{"Masala Dosa", 90.0, 2.0}, std::tuple{"Filter Coffee", 35.0, 3.0},
                                              std::tuple{"Idli Vada Combo", 70.0, 1.0}}) {
    lines.push_back({.item = Item{.id = 0, .name = QString::fromUtf8(name), .price = price}, .quantity = quantity});
  }
  container.notifier(billingControllerProvider)->replaceCartContents(std::move(lines), Money());
  auto* page = new CheckoutPage(container, container.read(billingControllerProvider).total(), std::nullopt);
  // Typed through the same path as real key presses, so the tiles, the chips and the change badge
  // are refreshed too.
  page->pressKey(QStringLiteral("5"));
  page->pressKey(QStringLiteral("0"));
  page->pressKey(QStringLiteral("0"));
  return page;
}};

}  // namespace morvado
