/*
 * Shows the current bill as line rows, totals and pay actions, drawn from the billing controller's
 * state. Data goes round in one direction: a row's button or a dialog changes the controller, its
 * listener calls refresh(), and refresh() brings rows and totals in line with the new state. The
 * view keeps no copy of the bill, only the selected line, the last shown count and the row
 * widgets. Rows are matched to lines and reused, with a small store of hidden spares. The labels
 * are found by object name, so those names tie the constructor to showTotals.
 */
#include "features/billing/presentation/cart_view.h"

#include "core/l10n/currency_notifier.h"
#include "core/utils/subscription.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/card.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/theme_mode_notifier.h"
#include "core/widgets/theme_roles.h"
#include "features/billing/data/billing_controller.h"
#include "features/billing/presentation/cart_view_dialogs.h"
#include "features/billing/presentation/pay_actions_row.h"
#include "features/billing/presentation/qty_entry_dialog.h"
#include "features/billing/presentation/register_dialogs.h"
#include "features/billing/presentation/register_message_colors.h"
#include "features/billing/presentation/register_table_controls.h"
#include "features/hardware/data/receipt_texts.h"
#include "features/settings/data/shop_profile_notifier.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace morvado {

namespace {


QToolButton* iconButton(const QString& name, const QString& icon, int size, const QColor& color, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setAutoRaise(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setIcon(materialIcon(icon, size, IconStyle::filled, color));
  button->setIconSize(QSize(size, size));
  return button;
}

// The name matters beyond styling: showTotals and shownText look labels up by it.
QLabel* namedLabel(const QString& name, TextStyle style, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  setTextStyle(label, style);
  return label;
}

// A decimal line's quantity goes through the register's weight dialog, which opens on the line's quantity.
Task<void> askDecimalQuantity(QPointer<QWidget> host, ProviderContainer* container, Item item, double quantity) {
  // The host is checked again after the dialog, since its window may close while the cashier is
  // typing. Leaving the dialog without a value changes nothing.
  if (!host) co_return;
  const std::optional<double> entered = co_await showWeightEntryDialog(host, *container, item, quantity);
  if (!host || !entered) co_return;
  container->notifier(billingControllerProvider)->updateQuantity(item, *entered);
}

}  // namespace

// Makes the fixed widgets once and leaves their changing texts to refresh(). The listeners come
// last, because refresh() needs the widgets to exist.
CartView::CartView(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
  setObjectName(QStringLiteral("cartView"));
  setFocusPolicy(Qt::StrongFocus);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 10, 12, 10);
  column->setSpacing(8);

  auto* header = new QHBoxLayout;
  auto* title = new QLabel(QStringLiteral("Current Bill"), this);
  title->setObjectName(QStringLiteral("cartTitle"));
  setTextStyle(title, TextStyle::titleMedium);
  title->setStyleSheet(QStringLiteral("font-weight: 700;"));
  countPill_ = namedLabel(QStringLiteral("cartCountPill"), TextStyle::labelSmall, this);
  auto* customer = iconButton(QStringLiteral("cartCustomer"), QStringLiteral("person_add"), 20,
                              palette().color(QPalette::WindowText), this);
  customer->setToolTip(QStringLiteral("Customer"));
  header->addWidget(title);
  header->addWidget(countPill_);
  header->addStretch();
  const RegisterTableControls& tables = container_.read(registerTableControlsProvider);
  header->addWidget(tables.sendKotButton(this));
  header->addWidget(tables.tableBillButton(this));
  header->addWidget(customer);
  column->addLayout(header);
  // A row of their own: in the 400-pixel column beside the title and the table's buttons the
  // table's name would shrink to its icon.
  column->addWidget(tables.tableAndCustomerControls({.compact = true, .fill = true}, this));
  connect(customer, &QToolButton::clicked, this, [this] { showCustomerSheet(window(), container_); });

  // The empty state and the line list have the same stretch in the column, and showLines keeps one
  // of them hidden, so the one shown takes the free height.
  emptyState_ = new QWidget(this);
  emptyState_->setObjectName(QStringLiteral("cartEmpty"));
  auto* emptyColumn = new QVBoxLayout(emptyState_);
  emptyColumn->addStretch();
  emptyColumn->addWidget(new MaterialIcon(QStringLiteral("shopping_cart"), 56, IconStyle::outlined, emptyState_), 0,
                         Qt::AlignHCenter);
  auto* emptyText = new QLabel(QStringLiteral("Cart is Empty"), emptyState_);
  setTextStyle(emptyText, TextStyle::bodyMedium);
  emptyColumn->addWidget(emptyText, 0, Qt::AlignHCenter);
  emptyColumn->addStretch();
  column->addWidget(emptyState_, 1);

  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("cartLines"));
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  linesHost_ = new QWidget(scroll_);
  lines_ = new QVBoxLayout(linesHost_);
  lines_->setContentsMargins(0, 0, 0, 0);
  lines_->setSpacing(4);
  // The stretch stays behind the rows and pushes them to the top. Rows are inserted before it, so
  // a row's place in the layout equals its index in rows_.
  lines_->addStretch();
  scroll_->setWidget(linesHost_);
  column->addWidget(scroll_, 1);

  totals_ = new QWidget(this);
  column->addWidget(totals_);
  auto* grid = new QVBoxLayout(totals_);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(4);
  // The rows start without text. showTotals fills them in, finding each label by the name given
  // here.
  const auto addRow = [this, grid](const QString& labelName, const QString& valueName, TextStyle style) {
    auto* row = new QHBoxLayout;
    row->addWidget(namedLabel(labelName, style, totals_));
    row->addStretch();
    row->addWidget(namedLabel(valueName, style, totals_));
    grid->addLayout(row);
  };
  addRow(QStringLiteral("subtotalLabel"), QStringLiteral("subtotalValue"), TextStyle::bodyMedium);
  addRow(QStringLiteral("taxLabel"), QStringLiteral("taxValue"), TextStyle::bodyMedium);

  // The whole discount row is one button with a layout inside it, so a press anywhere on it opens
  // the dialog and disabling it covers all its parts.
  auto* discount = new QToolButton(totals_);
  discount->setObjectName(QStringLiteral("discountRow"));
  discount->setAutoRaise(true);
  discount->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* discountRow = new QHBoxLayout(discount);
  discountRow->setContentsMargins(0, 2, 0, 2);
  auto* tag = new MaterialIcon(QStringLiteral("sell"), 16, IconStyle::outlined, discount);
  tag->setObjectName(QStringLiteral("discountTag"));
  auto* discountTexts = new QVBoxLayout;
  discountTexts->setSpacing(0);
  auto* discountLabel = namedLabel(QStringLiteral("discountLabel"), TextStyle::bodyMedium, discount);
  discountLabel->setText(QStringLiteral("Discount"));
  discountTexts->addWidget(discountLabel);
  discountTexts->addWidget(namedLabel(QStringLiteral("includesItemDiscounts"), TextStyle::labelSmall, discount));
  auto* discountValue = namedLabel(QStringLiteral("discountValue"), TextStyle::bodyMedium, discount);
  auto* edit = new MaterialIcon(QStringLiteral("edit"), 14, IconStyle::outlined, discount);
  edit->setObjectName(QStringLiteral("discountEdit"));
  discountRow->addWidget(tag);
  discountRow->addLayout(discountTexts);
  discountRow->addStretch();
  discountRow->addWidget(discountValue);
  discountRow->addWidget(edit);
  // The labels and icons let mouse events through to the button below; otherwise a press on the
  // text would not count as a click. It has to come after the last part is added, since it works
  // on the children present now.
  for (QWidget* part : discount->findChildren<QWidget*>()) part->setAttribute(Qt::WA_TransparentForMouseEvents);
  discount->setMinimumHeight(34);
  grid->addWidget(discount);
  connect(discount, &QToolButton::clicked, this, &CartView::openDiscount);

  addRow(QStringLiteral("itemCountLabel"), QStringLiteral("itemCountValue"), TextStyle::bodyMedium);
  grid->addWidget(new Divider(totals_));
  addRow(QStringLiteral("totalLabel"), QStringLiteral("totalValue"), TextStyle::titleLarge);
  // Set once here, because showTotals changes the value beside it but not this label.
  totals_->findChild<QLabel*>(QStringLiteral("totalLabel"))->setText(QStringLiteral("TOTAL"));
  payRow_ = new BillingPayActionsRow(container_, totals_);
  grid->addWidget(payRow_);

  // Cart, currency, shop profile and theme each affect what is drawn, so a change in any of the
  // four redraws lines and totals together.
  keepUntilDestroyed(this, container_.listen(billingControllerProvider, [this](const BillingState&) { refresh(); }));
  keepUntilDestroyed(this, container_.listen(currencyFormatterProvider, [this](const CurrencyFormatter&) { refresh(); }));
  keepUntilDestroyed(this, container_.listen(shopProfileProvider, [this](const ShopProfile&) { refresh(); }));
  keepUntilDestroyed(this, container_.listen(themeModeProvider, [this](bool) { refresh(); }));
  // Fills the view for the first time without waiting for a change.
  refresh();
}

QList<QWidget*> CartView::lineRows() const { return QList<QWidget*>(rows_.begin(), rows_.end()); }

// isHidden looks at the label's own state, so a label still gives its text while the cart lies
// behind another tab. An unknown name gives an empty text, like a hidden label.
QString CartView::shownText(const QString& name) const {
  const auto* label = findChild<QLabel*>(name);
  return label && !label->isHidden() ? label->text() : QString();
}

// Moves the selection with the arrow keys. Other keys, and arrows in an empty cart, go to the base
// class so that a parent may handle them.
void CartView::keyPressEvent(QKeyEvent* event) {
  const int count = static_cast<int>(container_.read(billingControllerProvider).items.size());
  if ((event->key() != Qt::Key_Up && event->key() != Qt::Key_Down) || count == 0) {
    QWidget::keyPressEvent(event);
    return;
  }
  const int step = event->key() == Qt::Key_Down ? 1 : -1;
  // With nothing selected the start lies just outside the list: among 3 lines Down goes from -1 to
  // 0, Up from 3 to 2. At either end the clamp holds the selection instead of wrapping round.
  const int from = selected_.value_or(step > 0 ? -1 : count);
  select(std::clamp(from + step, 0, count - 1));
}

// Tells each row whether it is selected, so the former one loses its mark; no value clears the
// selection.
void CartView::select(std::optional<int> line) {
  selected_ = line;
  const QColor accent = AppTheme::primaryFor(container_.read(themeModeProvider));
  for (std::size_t index = 0; index < rows_.size(); ++index) {
    rows_[index]->setSelected(selected_ == static_cast<int>(index), accent);
  }
  // Scrolling needs an existing row, so an index past the end is skipped.
  if (selected_ && *selected_ < static_cast<int>(rows_.size())) {
    scroll_->ensureWidgetVisible(rows_[static_cast<std::size_t>(*selected_)]);
  }
}

// Brings the whole view in line with the current state and may be called at any time. Lines and
// totals go first, then the count, which is compared with the one shown before.
void CartView::refresh() {
  const BillingState& cart = container_.read(billingControllerProvider);
  showLines(cart);
  showTotals(cart);
  // Rows of the totals shown or hidden change its height: the cart's layout learns it now. Left to the layout's own
  // requests, the totals kept their old height, rows stretched, until something else laid the cart out.
  totals_->layout()->activate();
  const std::int64_t count = cart.totalQuantityRounded();
  countPill_->setVisible(count >= 1);
  countPill_->setText(QString::number(count));
  const QColor accent = AppTheme::primaryFor(container_.read(themeModeProvider));
  setStyleSheetIfChanged(countPill_,
                         QStringLiteral("background: %1; color: white; border-radius: 9px; padding: 1px 7px;")
                             .arg(accent.name(QColor::HexArgb)));
  // Scrolls to the end when the count grew from above zero: 2 to 3 scrolls, while a cart filled
  // from empty stays at its top. A larger quantity on an existing line counts as growth too.
  if (count > lastShownCount_ && lastShownCount_ > 0) {
    // The scroll range follows the new rows only after they are laid out, so the maximum is read
    // on the next event loop turn.
    QTimer::singleShot(0, this, [this] { scroll_->verticalScrollBar()->setValue(scroll_->verticalScrollBar()->maximum()); });
  }
  lastShownCount_ = count;
}

// Matches the row widgets to the lines in order, keeping those whose line is still there. With
// rows A, B, C and lines A, C, row B is set aside at index 1 and C moves up without a new widget.
void CartView::showLines(const BillingState& cart) {
  const CurrencyFormatter& money = container_.read(currencyFormatterProvider);
  const QColor accent = AppTheme::primaryFor(container_.read(themeModeProvider));
  const QColor ink = palette().color(QPalette::WindowText);
  const std::vector<CartItem>& lines = cart.items;
  // Lines before the given index already have their rows, so only the rest is searched.
  const auto stillInCart = [&lines](const CartViewLineRow* row, std::size_t from) {
    return std::any_of(lines.begin() + static_cast<std::ptrdiff_t>(from), lines.end(),
                       [row](const CartItem& line) { return row->isLineOf(line); });
  };
  for (std::size_t index = 0; index < lines.size(); ++index) {
    while (index < rows_.size() && !stillInCart(rows_[index], index)) setAside(index);
    // Either the rows have run out or the row here belongs to a later line. Both ways a row is put
    // in at this place, and the later one moves back by one.
    if (index == rows_.size() || !rows_[index]->isLineOf(lines[index])) {
      CartViewLineRow* row = takeSpareRow();
      lines_->insertWidget(static_cast<int>(index), row);
      // A spare row was hidden when it was set aside and has to be shown again.
      row->setVisible(true);
      rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(index), row);
    }
    // Kept rows are filled again too, since their quantity, price, position, currency or colours
    // may have changed.
    rows_[index]->showLine(lines[index], static_cast<int>(index), money, accent, ink);
  }
  while (rows_.size() > lines.size()) setAside(rows_.size() - 1);
  // The other goes first: for a moment both would ask for their height, and the window would grow to it.
  QWidget* shown = lines.empty() ? emptyState_ : static_cast<QWidget*>(scroll_);
  QWidget* hidden = lines.empty() ? static_cast<QWidget*>(scroll_) : emptyState_;
  hidden->hide();
  shown->show();
  // If the last of five lines was selected and one goes, the selection moves from index 4 to 3; an
  // emptied cart has none.
  if (selected_ && *selected_ >= static_cast<int>(lines.size())) {
    selected_ = lines.empty() ? std::nullopt : std::optional<int>(static_cast<int>(lines.size()) - 1);
  }
  // Marks are set again because rows may have moved, been reused or need the new theme's accent.
  select(selected_);
}

// A paid bill's rows wait hidden for the next bill's lines: making and destroying row widgets cost more than the
// rest of the cart's change.
void CartView::setAside(std::size_t index) {
  CartViewLineRow* row = rows_[index];
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(index));
  // The store has an upper limit, so one very long bill does not leave all its rows in memory.
  if (spareRows_.size() >= kMostSpareRows) {
    delete row;
    return;
  }
  // The row leaves the layout but stays a child of linesHost_, which destroys it along with the
  // cart if it is not used again.
  row->hide();
  lines_->removeWidget(row);
  spareRows_.push_back(row);
}

// Gives a row that may still show its former line; the caller has to place it, show it and fill
// it. New ones report their actions to onLineAction.
CartViewLineRow* CartView::takeSpareRow() {
  if (spareRows_.empty()) {
    return new CartViewLineRow([this](CartLineAction action, const CartItem& line) { onLineAction(action, line); },
                               linesHost_);
  }
  CartViewLineRow* row = spareRows_.back();
  spareRows_.pop_back();
  return row;
}

// Takes the line as a copy: changing the cart can refill or set aside the row that sent the
// action, and the values are still needed here.
void CartView::onLineAction(CartLineAction action, CartItem line) {
  const Item& item = line.item;
  const bool decimal = line.sellUnit().isDecimal;
  const auto cart = container_.notifier(billingControllerProvider);
  // Decimal units go to the weight dialog, whole ones to the plain quantity dialog; both open on
  // the line's present quantity.
  const auto askQuantity = [&] {
    if (decimal) {
      spawn(askDecimalQuantity(window(), &container_, item, line.quantity));
    } else {
      spawn(askLineQuantity(window(), &container_, item, line.quantity));
    }
  };
  switch (action) {
    // A whole-unit line goes up by one, while a decimal line asks for the amount.
    case CartLineAction::up:
      if (decimal) {
        askQuantity();
      } else {
        cart->updateQuantity(item, line.quantity + 1);
      }
      break;
    case CartLineAction::quantity:
      askQuantity();
      break;
    case CartLineAction::down: {
      // Lowers by 1, or by 0.1 for decimal units: 2 becomes 1 and 1.5 becomes 1.4. A line at or
      // below one step is removed, so no line is left at zero or below.
      const double step = decimal ? 0.1 : 1;
      if (line.quantity > step) {
        cart->updateQuantity(item, line.quantity - step);
      } else {
        cart->removeItem(item);
      }
      break;
    }
    case CartLineAction::price:
      spawn(askLinePrice(window(), &container_, item));
      break;
    case CartLineAction::remove:
      cart->removeItem(item);
      break;
  }
}

// Writes the amounts from one computed set of totals, so that the rows agree with each other. The
// discount row and item count also depend on whether the cart has lines.
void CartView::showTotals(const BillingState& cart) {
  const CurrencyFormatter& money = container_.read(currencyFormatterProvider);
  const ShopProfile& profile = container_.read(shopProfileProvider);
  const bool dark = container_.read(themeModeProvider);
  // The result is used without a null check, so each name here must match one given in the
  // constructor.
  const auto label = [this](const char* name) { return totals_->findChild<QLabel*>(QLatin1String(name)); };
  label("subtotalLabel")->setText(QStringLiteral("Subtotal"));
  const CartTotals totals = cart.totals();
  label("subtotalValue")->setText(money.format(totals.subtotal.rupees()));
  label("taxLabel")->setText(profile.pricesIncludeTax ? QStringLiteral("Tax (included)") : QStringLiteral("Tax"));
  label("taxValue")->setText(money.format(totals.taxAmount.rupees()));

  const bool hasLines = !cart.items.empty();
  QLabel* includes = label("includesItemDiscounts");
  includes->setText(QStringLiteral("Includes item discounts"));
  // The note shows when the bill has its own discount and the total is larger, the rest coming
  // from the lines. A bill discount of 10 in a total of 15 shows it; 10 of 10 or 0 of 15 does not.
  includes->setVisible(cart.discount > Money() && cart.discount < totals.totalDiscount);
  QLabel* discountValue = label("discountValue");
  discountValue->setText(QStringLiteral("-") + money.format(totals.totalDiscount.rupees()));
  setStyleSheetIfChanged(discountValue, QStringLiteral("color: %1;").arg(kRegisterGreen.name()));
  auto* discountRow = totals_->findChild<QToolButton*>(QStringLiteral("discountRow"));
  // There is nothing to discount in an empty cart, so the button is disabled, its edit icon hidden
  // and its tag faded.
  discountRow->setEnabled(hasLines);
  discountRow->findChild<MaterialIcon*>(QStringLiteral("discountEdit"))->setVisible(hasLines);
  QColor tagColor = palette().color(QPalette::WindowText);
  if (!hasLines) tagColor.setAlphaF(0.4f);
  discountRow->findChild<MaterialIcon*>(QStringLiteral("discountTag"))->setColor(tagColor);

  const QString countLabel = profile.receiptItemCountLabel.trimmed();
  // A shop label that is empty or just spaces falls back to "Items".
  label("itemCountLabel")->setText(countLabel.isEmpty() ? QStringLiteral("Items") : countLabel);
  label("itemCountValue")->setText(formatReceiptQty(cart.totalQuantity()));
  label("itemCountLabel")->setVisible(hasLines);
  label("itemCountValue")->setVisible(hasLines);

  QLabel* total = label("totalValue");
  total->setText(money.format(totals.total.rupees(), true));
  setStyleSheetIfChanged(
      total, QStringLiteral("color: %1; font-weight: 700;").arg(AppTheme::primaryFor(dark).name(QColor::HexArgb)));
}

void CartView::openDiscount() {
  // Repeats the disabled button's rule for the moment of the call, so the dialog does not open on
  // a cart without lines.
  if (container_.read(billingControllerProvider).items.empty()) return;
  showBillDiscountDialog(window(), container_);
}

}  // namespace morvado
