/*
 * Builds the switches and title fields for the receipt options and ties them to the shop profile.
 * A change by the user goes to save() as a Changes value with one field set. When the profile
 * provider then reports a new profile, refresh() sets the controls from it, so the profile and not
 * the widgets holds the state. The controls are found again through two maps keyed by their
 * visible texts, which the constructor fills before the first refresh(). Apart from that,
 * arrangeFor() follows the width of the section and moves the preview beside or above the
 * controls.
 */
#include "features/hardware/presentation/receipt_layout_section.h"

#include "core/utils/subscription.h"
#include "core/widgets/card.h"
#include "core/widgets/theme_roles.h"
#include "features/hardware/presentation/receipt_layout_preview.h"
#include "features/settings/data/receipt_output_settings.h"
#include "features/settings/data/shop_profile_notifier.h"
#include "features/settings/presentation/receipt_column_name_field.h"
#include "core/widgets/settings_tiles.h"

#include <QGridLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace morvado {

namespace {

// These texts are both the visible labels and the keys of fields_ and switches_. refresh() uses
// operator[] and dereferences the result without a check, and a missing key would yield a null
// pointer. So each text used there must have been added in the constructor, and two controls in
// the same map must not share one.
const QString kItem = QStringLiteral("Item column");
const QString kTotal = QStringLiteral("Total column");
const QString kQty = QStringLiteral("Qty column");
const QString kPrice = QStringLiteral("Price column");
const QString kTax = QStringLiteral("Tax column");
const QString kCountLabel = QStringLiteral("Item count label");

const QString kCategoryWise = QStringLiteral("Print category-wise");
const QString kModification = QStringLiteral("Bill information modification");
const QString kShowQty = QStringLiteral("Show quantity column");
const QString kShowPrice = QStringLiteral("Show unit price column");
const QString kShowTaxColumn = QStringLiteral("Show tax column (80mm+)");
const QString kShowTaxLine = QStringLiteral("Show tax & breakdown");
const QString kShowCount = QStringLiteral("Show item count on receipt");
const QString kPricesIncludeTax = QStringLiteral("Price includes tax");
const QString kDecimals = QStringLiteral("Show decimals on item prices");

const QString kTaxColumnWide = QStringLiteral("Adds per-line tax as a separate column.");
const QString kTaxColumnNarrow = QStringLiteral("Switch paper width to 80mm or wider to enable this.");

// The limit is inclusive: 80 mm paper counts as wide, 79 mm does not.
constexpr int kWidePaperFrom = 80;
// Pixels, also inclusive. At exactly 720 the controls keep 720 - 300 - 28 = 392 pixels next to the
// preview.
constexpr int kPreviewBesideFrom = 720;
constexpr int kPreviewWidth = 300;
constexpr int kPreviewGap = 28;

QWidget* labelled(ReceiptColumnNameField* field, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  auto* label = new QLabel(field->label(), box);
  setInputLabel(label);
  column->addWidget(label);
  // addColumnField() makes the field a child of the section. Here it moves into the box, so that
  // hiding or showing the box acts on caption and field together.
  field->setParent(box);
  column->addWidget(field);
  return box;
}

}  // namespace

ReceiptLayoutSection::ReceiptLayoutSection(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
  auto* controls = new QWidget(this);
  auto* column = new QVBoxLayout(controls);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);

  // Each lambda names the one profile field its control changes. It must not capture anything,
  // because Change and TitleChange are plain function pointers and a capturing lambda does not
  // convert to them.
  column->addWidget(addSwitch(kCategoryWise, QStringLiteral("Group items under category headings on printed bills."),
                              [](bool on) { return ShopProfile::Changes{.printCategoryWise = on}; }));
  column->addWidget(new Divider(this));
  column->addWidget(addSwitch(kModification,
                              QStringLiteral("Show customer name and phone on checkout; edit before reprinting a bill."),
                              [](bool on) { return ShopProfile::Changes{.allowBillModification = on}; }));
  column->addWidget(new Divider(this));
  column->addWidget(sectionHeading(QStringLiteral("Receipt columns"), this));
  column->addWidget(sectionNote(QStringLiteral("Rename column headers. Total is always printed; quantity, unit price, and "
                                               "tax lines are optional."),
                                this));

  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(10);
  // The field is registered under its label first and then wrapped with its caption. The map keeps
  // the field itself, not the box around it.
  grid->addWidget(labelled(addColumnField(kItem, [](const QString& t) { return ShopProfile::Changes{.receiptColItem = t}; }), this), 0, 0);
  grid->addWidget(labelled(addColumnField(kTotal, [](const QString& t) { return ShopProfile::Changes{.receiptColTotal = t}; }), this), 0, 1);
  grid->addWidget(labelled(addColumnField(kQty, [](const QString& t) { return ShopProfile::Changes{.receiptColQty = t}; }), this), 1, 0);
  grid->addWidget(labelled(addColumnField(kPrice, [](const QString& t) { return ShopProfile::Changes{.receiptColPrice = t}; }), this), 1, 1);
  grid->addWidget(labelled(addColumnField(kTax, [](const QString& t) { return ShopProfile::Changes{.receiptColTax = t}; }), this), 2, 0);
  column->addLayout(grid);

  column->addWidget(addSwitch(kShowQty, QString(), [](bool on) { return ShopProfile::Changes{.receiptShowQtyColumn = on}; }));
  column->addWidget(addSwitch(kShowPrice, QStringLiteral("Shows per-item price and HSN when set."),
                              [](bool on) { return ShopProfile::Changes{.receiptShowPriceColumn = on}; }));
  column->addWidget(addSwitch(kShowTaxColumn, kTaxColumnWide,
                              [](bool on) { return ShopProfile::Changes{.receiptShowTaxColumn = on}; }));
  column->addWidget(addSwitch(kShowTaxLine, QStringLiteral("Subtotal, discount, and tax lines before grand total."),
                              [](bool on) { return ShopProfile::Changes{.receiptShowTaxLine = on}; }));
  column->addWidget(addSwitch(kShowCount,
                              QStringLiteral("Prints total units in the bill (sum of quantities) before grand total."),
                              [](bool on) { return ShopProfile::Changes{.receiptShowItemCount = on}; }));
  // The box is kept in a member because refresh() hides the whole row, caption included, while the
  // item count is switched off.
  itemCountLabelRow_ = labelled(
      addColumnField(kCountLabel, [](const QString& t) { return ShopProfile::Changes{.receiptItemCountLabel = t}; }), this);
  column->addWidget(itemCountLabelRow_);
  column->addWidget(addSwitch(kPricesIncludeTax, QStringLiteral("When enabled, entered item prices are treated as tax-inclusive."),
                              [](bool on) { return ShopProfile::Changes{.pricesIncludeTax = on}; }));
  column->addWidget(addSwitch(kDecimals,
                              QStringLiteral("On: item prices print as 10.00, 25.50. Off: whole-number prices drop the "
                                             ".00 (e.g. 10, 150). The grand total always shows two decimal places."),
                              [](bool on) { return ShopProfile::Changes{.receiptShowItemDecimals = on}; }));

  // Right to left puts the preview, added first, beside the controls; top to bottom above them.
  arrangement_ = new QBoxLayout(QBoxLayout::TopToBottom, this);
  arrangement_->setContentsMargins(0, 0, 0, 0);
  // The preview gets only the container. It listens to the providers on its own, so refresh()
  // never has to tell it about a change.
  preview_ = new ReceiptLayoutPreview(container_, this);
  arrangement_->addWidget(preview_);
  // The stretch of 1 gives spare room to the controls; the preview has a stretch of 0.
  arrangement_->addWidget(controls, 1);
  // Needs both arrangement_ and preview_, so it cannot move further up. The width is the one
  // before the parent has laid out this widget; resizeEvent() brings the real one.
  arrangeFor(width());

  // refresh() looks up every switch and field in the maps, so it may run only after all the
  // addSwitch() and addColumnField() calls above.
  refresh();
  keepUntilDestroyed(this, container_.listen(shopProfileProvider, [this](const ShopProfile&) { refresh(); }));
  // Paper width is not part of the profile, but it decides whether the tax column is available, so
  // it needs its own listener.
  keepUntilDestroyed(this, container_.listen(paperWidthProvider, [this](int) { refresh(); }));
}

void ReceiptLayoutSection::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  arrangeFor(event->size().width());
}

void ReceiptLayoutSection::arrangeFor(int width) {
  const bool beside = width >= kPreviewBesideFrom;
  // Returns early when direction and preview width already fit, so the many resize events of a
  // window being dragged do not disturb the layout. The width is compared too, since the direction
  // alone does not tell whether the preview has been fixed at 300 pixels.
  if (beside == previewBeside() && preview_->minimumWidth() == (beside ? kPreviewWidth : 0)) return;
  arrangement_->setDirection(beside ? QBoxLayout::RightToLeft : QBoxLayout::TopToBottom);
  arrangement_->setSpacing(beside ? kPreviewGap : 16);
  if (beside) {
    preview_->setFixedWidth(kPreviewWidth);
  } else {
    // setFixedWidth() sets both the minimum and the maximum, so both have to be released. With the
    // maximum left at 300 the preview could not use the full width above the controls.
    preview_->setMinimumWidth(0);
    preview_->setMaximumWidth(QWIDGETSIZE_MAX);
  }
  // Beside the tall column of controls the preview stays at the top. Above them the empty
  // alignment lets it fill its cell.
  arrangement_->setAlignment(preview_, beside ? Qt::AlignTop : Qt::Alignment());
}

SwitchTile* ReceiptLayoutSection::addSwitch(const QString& title, const QString& subtitle, Change change) {
  auto* tile = new SwitchTile(QString(), title, subtitle, this);
  switches_[title] = tile;
  // change is captured by value: it is a function pointer, and the parameter itself is gone when
  // the switch is toggled later.
  connect(tile, &SwitchTile::toggled, this, [this, change](bool on) { save(change(on)); });
  return tile;
}

ReceiptColumnNameField* ReceiptLayoutSection::addColumnField(const QString& label, TitleChange change) {
  // The field starts with an empty text; the first refresh() puts in the title from the profile.
  auto* field = new ReceiptColumnNameField(label, QString(), [this, change](const QString& title) { save(change(title)); }, this);
  fields_[label] = field;
  return field;
}

void ReceiptLayoutSection::save(const ShopProfile::Changes& changes) {
  // Starts the save without waiting for it. No control is updated here; that is left to the
  // listener on the profile, which calls refresh().
  spawn(container_.notifier(shopProfileProvider)->saveChanges(changes));
}

ReceiptColumnNameField* ReceiptLayoutSection::columnField(const QString& label) const {
  // find() instead of operator[], so an unknown label gives null and adds no empty entry to the
  // map.
  const auto found = fields_.find(label);
  return found == fields_.end() ? nullptr : found->second;
}

SwitchTile* ReceiptLayoutSection::switchTile(const QString& title) const {
  // Null for an unknown title, as in columnField().
  const auto found = switches_.find(title);
  return found == switches_.end() ? nullptr : found->second;
}

void ReceiptLayoutSection::refresh() {
  const ShopProfile profile = container_.read(shopProfileProvider);
  const bool widePaper = container_.read(paperWidthProvider) >= kWidePaperFrom;

  fields_[kItem]->setValue(profile.receiptColItem);
  fields_[kTotal]->setValue(profile.receiptColTotal);
  fields_[kQty]->setValue(profile.receiptColQty);
  fields_[kPrice]->setValue(profile.receiptColPrice);
  fields_[kTax]->setValue(profile.receiptColTax);
  fields_[kCountLabel]->setValue(profile.receiptItemCountLabel);
  // The title of a column that is switched off stays visible but cannot be edited.
  fields_[kQty]->setEnabled(profile.receiptShowQtyColumn);
  fields_[kPrice]->setEnabled(profile.receiptShowPriceColumn);
  // The tax title needs both the option and wide paper, as the column is not available below 80
  // mm.
  fields_[kTax]->setEnabled(profile.receiptShowTaxColumn && widePaper);
  itemCountLabelRow_->setVisible(profile.receiptShowItemCount);

  switches_[kCategoryWise]->setChecked(profile.printCategoryWise);
  switches_[kModification]->setChecked(profile.allowBillModification);
  switches_[kShowQty]->setChecked(profile.receiptShowQtyColumn);
  switches_[kShowPrice]->setChecked(profile.receiptShowPriceColumn);
  // The stored option is shown only on wide paper. If it is stored as on, 58 mm shows the switch
  // off and locked, with the subtitle telling how to enable it, while 80 mm shows it on and free
  // to change.
  switches_[kShowTaxColumn]->setChecked(widePaper && profile.receiptShowTaxColumn);
  switches_[kShowTaxColumn]->setSwitchEnabled(widePaper);
  switches_[kShowTaxColumn]->setSubtitle(widePaper ? kTaxColumnWide : kTaxColumnNarrow);
  switches_[kShowTaxLine]->setChecked(profile.receiptShowTaxLine);
  switches_[kShowCount]->setChecked(profile.receiptShowItemCount);
  switches_[kPricesIncludeTax]->setChecked(profile.pricesIncludeTax);
  switches_[kDecimals]->setChecked(profile.receiptShowItemDecimals);
}

}  // namespace morvado
