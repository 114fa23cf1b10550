/*
 * Lets the user drag products into a new order and hands that order out as ids. The working order
 * lives in items_, and the list widget only mirrors it. A drag moves the row first and items_
 * follows through rowsMoved, while moveRow changes items_ first and rebuilds the rows. Nothing is
 * stored here: Cancel and Save only call the callbacks given to the constructor, and start must
 * supply the items before there is anything to move.
 */
#include "features/inventory/presentation/item_reorder.h"

#include "features/inventory/data/item_order.h"

#include <QAbstractItemModel>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace morvado {

namespace {

// An id that is not among the categories gives "Unknown".
QString categoryName(const std::vector<Category>& categories, std::int64_t id) {
  for (const Category& category : categories) {
    if (category.id == id) return category.name;
  }
  return QStringLiteral("Unknown");
}

}  // namespace

QString reorderEmptyText(bool allProducts) {
  return allProducts ? QStringLiteral("No products to reorder.") : QStringLiteral("No products in this category.");
}

ItemReorderView::ItemReorderView(std::function<void()> onCancel, std::function<void()> onSave, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("itemReorderView"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  auto* bannerRow = new QHBoxLayout;
  bannerRow->setContentsMargins(12, 8, 12, 8);
  auto* handle = new QLabel(QStringLiteral("☰"), this);
  banner_ = new QLabel(this);
  banner_->setWordWrap(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setFlat(true);
  save_ = new QPushButton(QStringLiteral("Save order"), this);
  save_->setObjectName(QStringLiteral("saveOrderButton"));
  // Both callbacks are called without a check, so neither may be an empty std::function.
  connect(cancel, &QPushButton::clicked, this, [onCancel = std::move(onCancel)] { onCancel(); });
  connect(save_, &QPushButton::clicked, this, [onSave = std::move(onSave)] { onSave(); });
  bannerRow->addWidget(handle);
  bannerRow->addWidget(banner_, 1);
  bannerRow->addWidget(cancel);
  bannerRow->addWidget(save_);
  column->addLayout(bannerRow);
  empty_ = new QLabel(this);
  empty_->setAlignment(Qt::AlignCenter);
  column->addWidget(empty_, 1);
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("reorderList"));
  list_->setDragDropMode(QAbstractItemView::InternalMove);
  list_->setDefaultDropAction(Qt::MoveAction);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  column->addWidget(list_, 1);
  // The view has moved its row already; the working order follows it.
  connect(list_->model(), &QAbstractItemModel::rowsMoved, this,
          [this](const QModelIndex&, int start, int, const QModelIndex&, int row) { moveInOrder(items_, start, row); });
}

void ItemReorderView::start(std::vector<Item> items, bool allProducts, const std::vector<Category>& categories,
                            const QString& currencySymbol, const QColor& primary) {
  items_ = std::move(items);
  allProducts_ = allProducts;
  categories_ = categories;
  symbol_ = currencySymbol;
  primary_ = primary;
  banner_->setText(allProducts
                       ? QStringLiteral("Drag all products — this order is used when All categories is selected on billing.")
                       : QStringLiteral("Drag products — first item appears first on the billing screen for this category."));
  // Comes last, because the rows are built from the fields set above.
  fill();
}

void ItemReorderView::moveRow(int from, int to) {
  // The target counts as in rowsMoved, which feeds the same function: it is the row to insert
  // before, numbered as before the move. Dragging the first of three rows to the end passes 0 and
  // 3.
  moveInOrder(items_, from, to);
  fill();
}

// Read from items_, not from the rows, so every move has to reach items_ to be part of the result.
std::vector<std::int64_t> ItemReorderView::orderedIds() const {
  std::vector<std::int64_t> ids;
  ids.reserve(items_.size());
  for (const Item& item : items_) ids.push_back(item.id);
  return ids;
}

// The model's signals stay on: the list learns of its rows through them.
void ItemReorderView::fill() {
  // Clearing and adding rows emit no rowsMoved, so a rebuild leaves items_ as it is.
  list_->clear();
  empty_->setText(reorderEmptyText(allProducts_));
  // Exactly one of label and list is visible; both have stretch 1 in the column, so the visible
  // one takes the free space.
  empty_->setVisible(items_.empty());
  list_->setVisible(!items_.empty());
  for (const Item& item : items_) {
    // A missing code and an empty one are shown alike.
    const QString code = item.code && !item.code->isEmpty() ? *item.code : QStringLiteral("No SKU");
    const QString second = allProducts_ ? categoryName(categories_, item.categoryId) + QStringLiteral(" · ") + code : code;
    // One arg call fills all four places together, so a "%2" inside a product name stays as text.
    // The price has two decimals: 9.5 shows as 9.50. Passing list_ as the parent appends the row,
    // which keeps the rows in the order of items_.
    auto* row = new QListWidgetItem(QStringLiteral("⠿  %1\n     %2\t%3%4")
                                        .arg(item.name, second, symbol_, QString::number(item.price, 'f', 2)),
                                    list_);
    row->setData(Qt::UserRole, QVariant::fromValue<qint64>(item.id));
  }
}

}  // namespace morvado
