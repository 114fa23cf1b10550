/*
 * Builds one row per candidate item and turns the ticks and typed quantities into order lines. The
 * constructor fills selected_, checks_ and quantities_, all keyed by item id. From then on a tick
 * goes through setSelected, which keeps the set, the row's field and the create button in step,
 * while quantities stay in their fields until result() reads them. The dialog itself writes
 * nothing to stock or orders, so the caller must fetch the result before the dialog is destroyed.
 */
#include "features/purchases/presentation/reorder_dialog.h"

#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"
#include "domain/sell_unit.h"
#include "features/inventory/data/reorder_suggestion.h"
#include "features/inventory/data/stock_adjustment.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

#include <tuple>

namespace morvado {

namespace {

constexpr QSize kReorderContentSize(460, 420);
constexpr int kReorderQuantityWidth = 80;

}  // namespace

ReorderDialog::ReorderDialog(std::vector<Item> candidates, const QString& supplierName, QWidget* parent)
    : QDialog(parent), candidates_(std::move(candidates)) {
  setObjectName(QStringLiteral("reorderDialog"));
  setWindowTitle(QStringLiteral("Order from ") + supplierName);
  auto* column = new QVBoxLayout(this);
  auto* title = new QLabel(QStringLiteral("Order from ") + supplierName, this);
  setTextStyle(title, TextStyle::titleLarge);
  column->addWidget(title);

  auto* scroll = new QScrollArea(this);
  scroll->setFixedSize(kReorderContentSize);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* page = new QWidget(scroll);
  auto* rows = new QVBoxLayout(page);
  // Candidate ids must be distinct, because the set and both maps hold one entry per id.
  for (const Item& item : candidates_) {
    const SellUnit unit = sellUnitFromStorage(item.sellUnit);
    // Rows start ticked. The set is filled by hand because toggled is connected only at the end of
    // the row, after setChecked has already fired.
    selected_.insert(item.id);
    auto* row = new QHBoxLayout;
    auto* check = new QCheckBox(page);
    check->setChecked(true);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(new QLabel(item.name, page));
    auto* stock = new QLabel(QStringLiteral("In stock ") + unit.formatQtyWithUnit(item.stockQty), page);
    setTextStyle(stock, TextStyle::bodySmall);
    texts->addWidget(stock);
    auto* quantity = new QLineEdit(suggestedReorderText(item), page);
    quantity->setFixedWidth(kReorderQuantityWidth);
    // Limits typing to digits and dots but does not ensure a number: an empty field still passes,
    // and result() settles that case.
    quantity->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), quantity));
    quantity->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    row->addWidget(check);
    row->addLayout(texts, 1);
    row->addWidget(quantity);
    row->addWidget(new QLabel(QString::fromUtf8(unit.shortLabel), page));
    rows->addLayout(row);
    checks_[item.id] = check;
    quantities_[item.id] = quantity;
    const std::int64_t id = item.id;
    connect(check, &QCheckBox::toggled, this, [this, id](bool on) { setSelected(id, on); });
  }
  rows->addStretch();
  scroll->setWidget(page);
  column->addWidget(scroll);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  setButtonKind(cancel, ButtonKind::text);
  create_ = new QPushButton(QStringLiteral("Create draft PO"), this);
  setButtonKind(create_, ButtonKind::filled);
  create_->setEnabled(!selected_.empty());
  buttons->addWidget(cancel);
  buttons->addWidget(create_);
  column->addLayout(buttons);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(create_, &QPushButton::clicked, this, &QDialog::accept);
}

// Unticking only disables the quantity field and leaves its text, so ticking the item again brings
// back what was typed. The create button is off while nothing is ticked.
void ReorderDialog::setSelected(std::int64_t itemId, bool selected) {
  if (selected) {
    selected_.insert(itemId);
  } else {
    selected_.erase(itemId);
  }
  quantities_.at(itemId)->setEnabled(selected);
  create_->setEnabled(!selected_.empty());
}

// Walks the candidates rather than the set, which would give id order. A ticked item stays in the
// result even at 0: with A ticked at "2.5", B unticked at "4" and C ticked but empty, the result
// is A with 2.5 and C with 0.
OrderQuantities ReorderDialog::result() const {
  OrderQuantities chosen;
  for (const Item& item : candidates_) {
    if (!selected_.contains(item.id)) continue;
    chosen.emplace_back(item, parseStockQuantity(quantities_.at(item.id)->text()).value_or(0));
  }
  return chosen;
}

namespace {

// Low and empty ingredients of a tea shop, ordered from its supplier.
const ShotRegistration kReorderShot{"reorder", [](ProviderContainer&) -> QWidget* {
  // The dialog works from the items it is handed, so these are made in memory and the container
  // goes unused. The ids run from 1 to 4 to keep the rows apart.
  std::vector<Item> low;
  std::int64_t id = 1;
  for (const auto& [name, unit, stock] : {std::tuple{"Sugar", "KGS", 1.5}, std::tuple{"Tea leaves", "KGS", 0.0},
                                          std::tuple{"Milk", "LTR", 4.0}, std::tuple{"Paper cups", "NOS", 20.0}}) {
    Item item{.id = id++, .name = QString::fromUtf8(name), .price = 0};
    item.sellUnit = QString::fromUtf8(unit);
    item.stockQty = stock;
    low.push_back(item);
  }
  return new ReorderDialog(std::move(low), QStringLiteral("Sri Ganesh Traders"));
}};

}  // namespace

}  // namespace morvado
