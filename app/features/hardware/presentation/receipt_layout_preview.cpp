/*
 * Draws the sample receipt as a card of Qt labels, separate from the PDF that the button opens.
 * The constructor builds the fixed frame around an empty slot, subscribes to six providers and
 * calls rebuild() once. After that a change in one of them runs rebuild() again, which throws the
 * old card away and makes a new one from the current values. receiptCard() walks the bill from top
 * to bottom and leaves fonts, colours and row shapes to CardLines. The button makes its own sample
 * when it is clicked and passes it to the PDF dialog.
 */
#include "features/hardware/presentation/receipt_layout_preview.h"

#include "core/l10n/currency_notifier.h"
#include "core/providers/core_providers.h"
#include "core/utils/subscription.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"
#include "features/hardware/data/receipt_amounts.h"
#include "features/hardware/data/receipt_preview_sample.h"
#include "features/hardware/data/receipt_print_preparation.h"
#include "features/hardware/data/receipt_texts.h"
#include "features/hardware/presentation/receipt_pdf_preview_dialog.h"
#include "features/settings/data/order_type_settings.h"
#include "features/settings/data/receipt_output_settings.h"
#include "features/settings/data/shop_profile_notifier.h"
#include "features/settings/data/table_management_settings.h"

#include <QFontDatabase>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace morvado {

namespace {

const ShotRegistration kReceiptLayoutPreviewShot{
    "receipt-layout-preview", [](ProviderContainer& container) -> QWidget* { return new ReceiptLayoutPreview(container); }};

// Fixed colours instead of palette roles: the card stays light paper with dark ink whatever
// palette the application uses.
const QColor kCream(255, 253, 247);
const QColor kInk(51, 51, 51);
const QColor kGrey(117, 117, 117);

// 58 mm paper gives a card of 200 pixels, 80 mm gives 280, and 104 mm or more gives 320.
int cardWidth(int paperWidthMm) {
  if (paperWidthMm <= 58) return 200;
  return paperWidthMm < 104 ? 280 : 320;
}

// Builds the card's lines in the one column layout of the preview.
class CardLines {
 public:
  // The base font is 9.5 points up to 58 mm and 10.5 points above. A size of 0 in the methods
  // below stands for this base size.
  CardLines(QVBoxLayout* layout, int paperWidthMm) : layout_(layout), narrow_(paperWidthMm <= 58) {
    base_ = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    base_.setPointSizeF(narrow_ ? 9.5 : 10.5);
  }

  QLabel* text(const QString& value, Qt::Alignment align = Qt::AlignLeft, double size = 0, QFont::Weight weight = QFont::Normal,
               const QColor& colour = kInk) {
    // The label starts without a parent. The layout is already installed on the card, so adding
    // the label makes the card its owner, and deleting the card deletes it too.
    auto* label = new QLabel(value);
    label->setFont(font(size, weight));
    label->setAlignment(align);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name()));
    layout_->addWidget(label);
    return label;
  }

  // Serves the item names and context lines, whose length depends on the bill: they go into an
  // ElidedLabel, where text() wraps onto more lines.
  void elided(const QString& value, double size) {
    auto* label = new ElidedLabel(value);
    label->setFont(font(size, QFont::Normal));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(kInk.name()));
    layout_->addWidget(label);
  }

  void leftRight(const QString& left, const QString& right, double size = 0, QFont::Weight weight = QFont::Normal,
                 const QColor& colour = kInk) {
    auto* row = new QHBoxLayout;
    // Both labels get a stretch of 1 and so an equal claim on the width, with the left text at the
    // left edge and the right text at the right edge.
    for (const auto& [value, align] : {std::pair{left, Qt::AlignLeft}, std::pair{right, Qt::AlignRight}}) {
      auto* label = new QLabel(value);
      label->setFont(font(size, weight));
      label->setAlignment(align);
      label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name()));
      row->addWidget(label, 1);
    }
    layout_->addLayout(row);
  }

  // Item 5 parts, each other shown column 2, the total 3; the item part may stay empty.
  void columns(const QStringList& cells, const std::vector<int>& stretches, double size, QFont::Weight lastWeight) {
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    // stretches is indexed without a check and needs an entry for each cell. receiptCard() keeps
    // to this by growing titles, amounts and stretches under the same show flags.
    for (int i = 0; i < cells.size(); ++i) {
      auto* label = new QLabel(cells[i]);
      // Only the last cell, the total, takes lastWeight. The titles row passes bold, yet just the
      // title of the total column comes out bold.
      const bool last = i == cells.size() - 1;
      label->setFont(font(size, last ? lastWeight : QFont::Normal));
      label->setAlignment(i == 0 ? Qt::AlignLeft : Qt::AlignRight);
      label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(kInk.name()));
      row->addWidget(label, stretches[std::size_t(i)]);
    }
    layout_->addLayout(row);
  }

  void space(int pixels) { layout_->addSpacing(pixels); }

 private:
  // Works on a copy of the base font, so a special size or weight for one line does not carry over
  // to the next.
  QFont font(double size, QFont::Weight weight) const {
    QFont font = base_;
    if (size > 0) font.setPointSizeF(size);
    font.setWeight(weight);
    return font;
  }

  QVBoxLayout* layout_;
  bool narrow_;
  QFont base_;
};

// The card is returned without a parent, and the caller has to put it into a widget's layout.
// Lines are added strictly in the order they appear on the receipt, so moving a call moves the
// line.
QWidget* receiptCard(const ShopProfile& profile, const ReceiptPreviewSample& sample, int paperWidthMm,
                     const CurrencyFormatter& money) {
  const ReceiptFormatSettings format = ReceiptFormatSettings::fromProfile(profile);
  const ReceiptColumnSettings& columns = format.columns;
  const bool narrow = paperWidthMm <= 58;
  auto* card = new QFrame;
  card->setFixedWidth(cardWidth(paperWidthMm));
  card->setObjectName(QStringLiteral("receiptCard"));
  // The selector by object name keeps background and border on the card itself. Without it the
  // style sheet would also reach the labels inside, and each line would get its own frame.
  card->setStyleSheet(QStringLiteral("#receiptCard { background: %1; border: 1px solid #e0ddd5; border-radius: 4px; }")
                          .arg(kCream.name()));
  auto* shadow = new QGraphicsDropShadowEffect(card);
  shadow->setBlurRadius(12);
  shadow->setOffset(0, 2);
  shadow->setColor(QColor(0, 0, 0, 40));
  card->setGraphicsEffect(shadow);
  auto* layout = new QVBoxLayout(card);
  layout->setContentsMargins(12, 12, 12, 12);
  layout->setSpacing(2);
  CardLines lines(layout, paperWidthMm);
  const Bill& bill = sample.bill;

  // An empty shop name is replaced by a placeholder, so the card always has a heading. An empty
  // address just leaves its line out.
  lines.text(profile.shopName.isEmpty() ? QStringLiteral("Your Shop Name") : profile.shopName, Qt::AlignHCenter,
             narrow ? 11 : 12, QFont::Bold);
  if (!profile.address.isEmpty()) lines.text(profile.address, Qt::AlignHCenter, 9, QFont::Normal, kGrey);
  const QString rule(30, QLatin1Char('='));
  lines.text(rule, Qt::AlignHCenter, 0, QFont::Normal, kGrey);
  // A bill without a number shows its id instead.
  lines.leftRight(QStringLiteral("Bill #%1").arg(bill.billNumber.value_or(bill.id)),
                  bill.billDateTime.toString(QStringLiteral("dd/MM/yy HH:mm")), 0, QFont::Normal, kGrey);
  for (const QString& context : receiptContextLines(bill)) lines.elided(context, 9);
  if (bill.customerName) lines.text(QStringLiteral("Name: ") + *bill.customerName, Qt::AlignLeft, 9);
  if (bill.customerPhone) lines.text(QStringLiteral("Phone: ") + *bill.customerPhone, Qt::AlignLeft, 9);
  lines.text(rule, Qt::AlignHCenter, 0, QFont::Normal, kGrey);

  // titles and stretches grow together, so that cell and width stay paired. With quantity and
  // price shown and tax hidden, the titles are item, quantity, price, total and the stretches 5,
  // 2, 2, 3.
  QStringList titles{columns.itemHeader};
  std::vector<int> stretches{5};
  for (const auto& [shown, title] : {std::pair{columns.showQty, columns.qtyHeader},
                                     std::pair{columns.showPrice, columns.priceHeader},
                                     std::pair{columns.showTax, columns.taxHeader}}) {
    if (!shown) continue;
    titles << title;
    stretches.push_back(2);
  }
  titles << columns.totalHeader;
  stretches.push_back(3);
  lines.columns(titles, stretches, 8, QFont::Bold);
  // Fourteen dashes joined by thirteen spaces make a rule of 27 characters, lighter than the 30
  // equals signs above.
  const QString lightRule = QStringList(14, QStringLiteral("-")).join(QLatin1Char(' '));
  lines.text(lightRule, Qt::AlignHCenter, 9, QFont::Normal, kGrey);

  // Read by the item's index in the loop below, so it has to hold one amount per item in the order
  // of sample.items.
  const std::vector<double> lineTaxes = receiptLineTaxes(bill, sample.items);
  for (std::size_t i = 0; i < sample.items.size(); ++i) {
    const BillItem& item = sample.items[i];
    // The category headings are fixed words placed by position, not looked up from the items: one
    // goes above the first item, the other above the last. A sample of three items would be split
    // into two and one.
    if (format.categoryWise && i == 0) lines.text(QStringLiteral("[Food & drinks]"), Qt::AlignHCenter, 10, QFont::Bold);
    if (format.categoryWise && i + 1 == sample.items.size()) {
      lines.space(4);
      lines.text(QStringLiteral("[Grocery]"), Qt::AlignHCenter, 10, QFont::Bold);
    }
    lines.elided(item.itemName, 0);
    // The item name has a line of its own above, so the first cell stays empty here. It still
    // takes its stretch of 5, which keeps the amounts under their titles. The flags must be tested
    // in the same order as for the titles.
    QStringList amounts{QString()};
    if (columns.showQty) amounts << formatReceiptQty(item.quantity);
    if (columns.showPrice) amounts << money.format(item.itemPrice);
    if (columns.showTax) amounts << money.format(lineTaxes[i]);
    amounts << money.format(item.total);
    lines.columns(amounts, stretches, 0, QFont::DemiBold);
  }
  lines.text(lightRule, Qt::AlignHCenter, 9, QFont::Normal, kGrey);

  // The subtotal, discount and tax logic lives in receiptSummaryRows(); the card only joins each
  // row's prefix to the formatted amount.
  for (const ReceiptSummaryRow& row : receiptSummaryRows(bill, sample.items, columns, profile.taxId)) {
    lines.leftRight(row.label, row.prefix + money.format(row.amount));
  }
  if (format.showItemCount) {
    lines.leftRight(format.itemCountLabel + QLatin1Char(':'), formatReceiptQty(billTotalUnits(sample.items)));
  }
  lines.leftRight(columns.totalHeader + QLatin1Char(':'), money.format(bill.totalAmount, true), 11, QFont::Bold);
  lines.text(rule, Qt::AlignHCenter, 0, QFont::Normal, kGrey);
  lines.text(receiptPaymentLine(bill.paymentMode), Qt::AlignHCenter, 9, QFont::Normal, kGrey);
  // Footer lines that are empty or hold only spaces are dropped, so they leave no gap at the foot
  // of the card.
  for (const QString& footer : resolveReceiptFooterLines(profile)) {
    if (!footer.trimmed().isEmpty()) lines.text(footer, Qt::AlignHCenter, 9);
  }
  return card;
}

// Called from the constructor's initialiser list, before there is a layout. The label gets its
// parent when the row of chips is added to the widget's layout.
QLabel* chip() {
  auto* label = new QLabel;
  setTextStyle(label, TextStyle::labelSmall);
  label->setStyleSheet(QStringLiteral("border: 1px solid palette(mid); border-radius: 12px; padding: 4px 10px;"));
  return label;
}

}  // namespace

ReceiptLayoutPreview::ReceiptLayoutPreview(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), cardSlot_(new QVBoxLayout), paperChip_(chip()), modeChip_(chip()) {
  auto* layout = new QVBoxLayout(this);
  auto* heading = new QHBoxLayout;
  heading->addWidget(new MaterialIcon(QStringLiteral("receipt_long"), 20));
  auto* title = new QLabel(QStringLiteral("Sample preview"));
  setTextStyle(title, TextStyle::titleSmall);
  heading->addWidget(title);
  heading->addStretch();
  layout->addLayout(heading);
  auto* hint = new QLabel(QStringLiteral("Updates as you change columns and options."));
  setTextStyle(hint, TextStyle::bodySmall);
  // The settings give the preview a 300-pixel column: the line wraps there.
  hint->setWordWrap(true);
  layout->addWidget(hint);
  layout->addLayout(cardSlot_);
  auto* chips = new QHBoxLayout;
  chips->addStretch();
  chips->addWidget(paperChip_);
  chips->addWidget(modeChip_);
  chips->addStretch();
  layout->addLayout(chips);
  auto* exact = new QPushButton(QStringLiteral("View exact print"));
  exact->setIcon(materialIcon(QStringLiteral("visibility"), 18, IconStyle::outlined, palette().buttonText().color()));
  setButtonKind(exact, ButtonKind::outlined);
  layout->addWidget(exact, 0, Qt::AlignHCenter);
  layout->addStretch();
  connect(exact, &QPushButton::clicked, this, [this] {
    // The sample is made at the click, not kept from the last rebuild(), so the dialog shows the
    // profile and the time of that moment.
    const ReceiptPreviewSample sample = sampleReceiptBill(
        container_.read(shopProfileProvider),
        {.tablesOrOrderTypes = container_.read(orderTypeEnabledProvider) || container_.read(tableManagementVisibleProvider),
         .now = container_.read(clockProvider)->now()});
    // The bill and the items are passed by value. The local sample ends with this handler, while
    // the preview task goes on after it.
    spawn(showReceiptPdfPreview(this, container_, sample.bill, sample.items, QStringLiteral("Exact print preview")));
  });

  // The generic parameter lets one lambda serve providers of different value types. The value
  // passed in is ignored, because rebuild() reads every setting again.
  const auto redraw = [this](const auto&) { rebuild(); };
  keepUntilDestroyed(this, container_.listen(shopProfileProvider, redraw));
  keepUntilDestroyed(this, container_.listen(paperWidthProvider, redraw));
  keepUntilDestroyed(this, container_.listen(printModeProvider, redraw));
  keepUntilDestroyed(this, container_.listen(currencyFormatterProvider, redraw));
  // The order type and table settings are watched because together they decide tablesOrOrderTypes,
  // and so what the sample bill contains.
  keepUntilDestroyed(this, container_.listen(orderTypeEnabledProvider, redraw));
  keepUntilDestroyed(this, container_.listen(tableManagementVisibleProvider, redraw));
  // Draws the first card, once the slot and the chips that rebuild() fills are in place.
  rebuild();
}

void ReceiptLayoutPreview::rebuild() {
  const ShopProfile profile = container_.read(shopProfileProvider);
  const int paperWidthMm = container_.read(paperWidthProvider);
  // Staff PIN login is not set up in this register, so the sample has no cashier.
  const ReceiptPreviewSample sample = sampleReceiptBill(
      profile, {.tablesOrOrderTypes = container_.read(orderTypeEnabledProvider) || container_.read(tableManagementVisibleProvider),
                .now = container_.read(clockProvider)->now()});
  // card_ is null on the first call, and deleting null does nothing. Later, deleting the old card
  // also takes it out of cardSlot_, so the slot never holds two cards.
  delete card_;
  card_ = receiptCard(profile, sample, paperWidthMm, container_.read(currencyFormatterProvider));
  cardSlot_->addWidget(card_, 0, Qt::AlignHCenter);
  paperChip_->setText(QStringLiteral("%1 mm paper").arg(paperWidthMm));
  // Any mode other than strict is shown as raw.
  modeChip_->setText(container_.read(printModeProvider) == PrintMode::strict ? QStringLiteral("Strict print")
                                                                              : QStringLiteral("Raw print"));
}

}  // namespace morvado
