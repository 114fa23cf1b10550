/*
 * Builds the scrolling column beside the scan list: table and customer controls, the order
 * summary, the payment row and four quick actions. The constructor creates the labels once, and
 * refresh() rewrites their texts from the cart, the shop profile and the currency formatter
 * whenever one of these reports a change. Each refresh and each resize ends in fitTotal(), which
 * picks the font size of the total. summaryRows() and tile() read back from the widgets what is
 * displayed.
 */
#include "features/billing/presentation/scan_mode_view_sidebar.h"

#include "core/l10n/currency_notifier.h"
#include "core/utils/double_text.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/card.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/theme_roles.h"
#include "features/billing/data/billing_controller.h"
#include "features/billing/presentation/pay_actions_row.h"
#include "features/billing/presentation/register_message_colors.h"
#include "features/billing/presentation/register_table_controls.h"
#include "features/hardware/presentation/cash_drawer_actions.h"
#include "features/settings/data/shop_profile_notifier.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <chrono>

namespace morvado {

namespace {

constexpr auto kHintShown = std::chrono::seconds(2);
constexpr int kTotalLargestPixels = 36;
// Taken without measuring when even 15 pixels is too wide, so a very long total can still exceed
// its label.
constexpr int kTotalSmallestPixels = 14;

// Returns the amount label and hands the caption label back through `label`, for rows whose
// caption changes later. Both labels are children of one row widget, so hiding that widget hides
// the whole row.
QLabel* addSummaryRow(QVBoxLayout* column, QWidget* parent, QLabel** label, const QString& caption) {
  auto* row = new QWidget(parent);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  *label = new QLabel(caption, row);
  auto* amount = new QLabel(row);
  amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  line->addWidget(*label, 1);
  line->addWidget(amount);
  column->addWidget(row);
  return amount;
}

// A quick action: icon, title and, where a register key does the same, that key.
struct QuickAction {
  QString icon;
  QString title;
  QString keyCaption;
};

// The button carries no text of its own; its title is a child label. The accessible name therefore
// repeats the title, for assistive tools and for ScannerSidebar::tile(), which searches by it.
QPushButton* actionTile(const QuickAction& action, QWidget* parent) {
  auto* tile = new QPushButton(parent);
  tile->setObjectName(QStringLiteral("scanQuickAction"));
  tile->setMinimumHeight(76);
  tile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  tile->setAccessibleName(action.title);
  auto* column = new QVBoxLayout(tile);
  column->setContentsMargins(8, 8, 8, 8);
  column->setSpacing(2);
  auto* icon = new MaterialIcon(action.icon, 22, IconStyle::outlined, tile);
  icon->setAlignment(Qt::AlignCenter);
  // Mouse events pass through the icon and the labels, so hover and clicks anywhere on the tile
  // reach the button.
  icon->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* title = new QLabel(action.title, tile);
  title->setAlignment(Qt::AlignCenter);
  setTextStyle(title, TextStyle::labelLarge);
  title->setAttribute(Qt::WA_TransparentForMouseEvents);
  column->addWidget(icon);
  column->addWidget(title);
  if (!action.keyCaption.isEmpty()) {
    auto* key = new QLabel(action.keyCaption, tile);
    key->setAlignment(Qt::AlignCenter);
    setTextStyle(key, TextStyle::labelSmall);
    key->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(key);
  }
  return tile;
}

}  // namespace

ScannerSidebar::ScannerSidebar(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
  setObjectName(QStringLiteral("scannerSidebar"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // Created without a parent; the scroll area takes ownership in setWidget() below.
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(12);

  column->addWidget(container_.read(registerTableControlsProvider).tableAndCustomerControls({.fill = true}, content));

  auto* summary = new Card(content);
  auto* summaryColumn = new QVBoxLayout(summary);
  summaryColumn->setSpacing(6);
  auto* heading = new QHBoxLayout;
  heading->addWidget(new MaterialIcon(QStringLiteral("receipt_long"), 20, IconStyle::outlined, summary));
  auto* title = new QLabel(QStringLiteral("Order Summary"), summary);
  setTextStyle(title, TextStyle::titleMedium);
  heading->addWidget(title, 1);
  summaryColumn->addLayout(heading);
  // Receives the captions of the rows whose caption stays fixed; it is overwritten and not read.
  QLabel* caption = nullptr;
  subtotal_ = addSummaryRow(summaryColumn, summary, &caption, QStringLiteral("Subtotal"));
  tax_ = addSummaryRow(summaryColumn, summary, &taxLabel_, QStringLiteral("Tax"));
  discounts_ = addSummaryRow(summaryColumn, summary, &caption, QStringLiteral("Discounts"));
  discounts_->setStyleSheet(QStringLiteral("color: %1;").arg(kRegisterGreen.name()));
  count_ = addSummaryRow(summaryColumn, summary, &countLabel_, QString());
  // The row widget that addSummaryRow() made around the label; refresh() hides it for an empty
  // cart.
  countRow_ = count_->parentWidget();
  summaryColumn->addWidget(new Divider(summary));
  auto* due = new QLabel(QStringLiteral("TOTAL DUE"), summary);
  setTextStyle(due, TextStyle::labelLarge);
  summaryColumn->addWidget(due);
  total_ = new QLabel(summary);
  total_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  total_->setMinimumWidth(0);
  // With its size hint ignored, a long total cannot widen the sidebar. The layout sets the width
  // and fitTotal() adapts the text to it, not the other way round.
  total_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  summaryColumn->addWidget(total_);
  column->addWidget(summary);
  auto* payRow = new BillingPayActionsRow(container_, content);
  payRow->setMinimumWidth(1);  // shares the sidebar's width; its buttons shrink their labels
  payRow->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  column->addWidget(payRow);

  // Only Ctrl+P and Alt+D do these actions at the register; F4 and F6 send the
  // kitchen ticket and print the table bill, so the other two show no key.
  const QuickAction actions[] = {{QStringLiteral("print"), QStringLiteral("Print Last"), QStringLiteral("Ctrl+P")},
                                 {QStringLiteral("point_of_sale"), QStringLiteral("Cash Drawer"), QStringLiteral("Alt+D")},
                                 {QStringLiteral("person_search"), QStringLiteral("Find Member"), QString()},
                                 {QStringLiteral("sell"), QStringLiteral("Price Look"), QString()}};
  auto* grid = new QGridLayout;
  grid->setSpacing(8);
  int index = 0;
  for (const QuickAction& action : actions) {
    QPushButton* tile = actionTile(action, content);
    // Fills two columns row by row: the third action has index 2 and lands in row 1, column 0.
    grid->addWidget(tile, index / 2, index % 2);
    tiles_.append(tile);
    ++index;
  }
  column->addLayout(grid);
  column->addStretch();
  scroll->setWidget(content);
  outer->addWidget(scroll);

  // The positions in tiles_ follow the order of `actions`, so reordering that array means changing
  // these connections too.
  connect(tiles_.at(0), &QPushButton::clicked, this, &ScannerSidebar::printLastRequested);
  connect(tiles_.at(1), &QPushButton::clicked, this, [this] { spawn(openCashDrawer(this, &container_)); });
  connect(tiles_.at(2), &QPushButton::clicked, this, [] {
    showAppSnackBar(QStringLiteral("Use the customer picker above to find a member."), kSnackBarGreen, kHintShown);
  });
  connect(tiles_.at(3), &QPushButton::clicked, this, [] {
    showAppSnackBar(QStringLiteral("Use the scan field on the left to look up a price."), kSnackBarGreen, kHintShown);
  });

  // Each subscription is tied to the sidebar's lifetime, because its callback uses `this`. All
  // three run the full refresh, since a new currency format or tax setting alters the texts even
  // when the cart stays the same.
  keepUntilDestroyed(this, container_.listen(billingControllerProvider, [this](const BillingState&) { refresh(); }));
  keepUntilDestroyed(this, container_.listen(shopProfileProvider, [this](const ShopProfile&) { refresh(); }));
  keepUntilDestroyed(this, container_.listen(currencyFormatterProvider, [this](const CurrencyFormatter&) { refresh(); }));
  refresh();
}

QList<QPair<QString, QString>> ScannerSidebar::summaryRows() const {
  QList<QPair<QString, QString>> rows = {{QStringLiteral("Subtotal"), subtotal_->text()},
                                         {taxLabel_->text(), tax_->text()},
                                         {QStringLiteral("Discounts"), discounts_->text()}};
  // isHidden() reflects only the row's own flag. isVisible() would also be false while a parent is
  // not shown, and the count would then be missing from the result.
  if (!countRow_->isHidden()) rows.append({countLabel_->text(), count_->text()});
  rows.append({QStringLiteral("TOTAL DUE"), total_->text()});
  return rows;
}

// The title must match exactly, including letter case; an unknown one gives nullptr.
QPushButton* ScannerSidebar::tile(const QString& title) const {
  for (QPushButton* tile : tiles_) {
    if (tile->accessibleName() == title) return tile;
  }
  return nullptr;
}

void ScannerSidebar::refresh() {
  const BillingState& cart = container_.read(billingControllerProvider);
  const ShopProfile& profile = container_.read(shopProfileProvider);
  const CurrencyFormatter& money = container_.read(currencyFormatterProvider);
  const CartTotals totals = cart.totals();
  subtotal_->setText(money.format(totals.subtotal.rupees()));
  taxLabel_->setText(profile.pricesIncludeTax ? QStringLiteral("Tax (included)") : QStringLiteral("Tax"));
  tax_->setText(money.format(totals.taxAmount.rupees()));
  discounts_->setText(QStringLiteral("-") + money.format(totals.totalDiscount.rupees()));
  countRow_->setHidden(cart.items.empty());
  // A label of nothing but spaces counts as unset and falls back to "Items".
  const QString countLabel = profile.receiptItemCountLabel.trimmed();
  countLabel_->setText(countLabel.isEmpty() ? QStringLiteral("Items") : countLabel);
  count_->setText(doubleToText(cart.totalQuantity()));
  total_->setText(money.format(totals.total.rupees(), true));
  // Comes last because it measures the text just set on the total.
  fitTotal();
}

void ScannerSidebar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  fitTotal();
}

// Tries sizes from 36 pixels downwards and stops at the first whose text fits the label. If the
// text measures 186 pixels at size 33 and 180 at size 32, a label 180 pixels wide gets size 32, as
// an exact fit is accepted.
void ScannerSidebar::fitTotal() {
  QFont font = total_->font();
  // Measured in the same heavy weight that the style sheet below applies; a lighter one would give
  // too small a width and let the total be cut off.
  font.setWeight(QFont::Black);
  int size = kTotalLargestPixels;
  for (; size > kTotalSmallestPixels; --size) {
    font.setPixelSize(size);
    if (QFontMetrics(font).horizontalAdvance(total_->text()) <= total_->width()) break;
  }
  total_->setStyleSheet(QStringLiteral("font-weight: 900; font-size: %1px;").arg(size));
}

}  // namespace morvado
