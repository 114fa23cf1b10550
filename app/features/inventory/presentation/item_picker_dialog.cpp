/*
 * Lets the user pick one item by typing part of its name and clicking a row. Each change of the
 * search text filters the full list again into shown_ and refills the list widget from it, so a
 * row number is also an index into shown_. A click copies that item into picked_ and accepts the
 * dialog; pickItem waits for the close, reads the result and disposes of the dialog.
 */
#include "features/inventory/presentation/item_picker_dialog.h"

#include "core/widgets/material_icon.h"
#include "core/widgets/theme_roles.h"
#include "domain/sell_unit.h"
#include "core/widgets/modal_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace morvado {

namespace {

constexpr QSize kContentSize(420, 440);

// An item with unlimited stock never shows its stored quantity.
QString stockLine(const Item& item) {
  if (item.unlimitedStock) return QStringLiteral("Unlimited stock");
  return QStringLiteral("In stock: ") + sellUnitFromStorage(item.sellUnit).formatQtyWithUnit(item.stockQty);
}

}  // namespace

std::vector<Item> itemsMatching(const std::vector<Item>& items, const QString& query) {
  const QString wanted = query.trimmed().toLower();
  std::vector<Item> found;
  for (const Item& item : items) {
    // A query of spaces only is empty after the trim and matches every item; " PIZ " becomes "piz"
    // and finds "Pizza".
    if (wanted.isEmpty() || item.name.toLower().contains(wanted)) found.push_back(item);
  }
  return found;
}

ItemPickerDialog::ItemPickerDialog(std::vector<Item> items, const QString& title, QWidget* parent)
    : QDialog(parent), items_(std::move(items)) {
  setObjectName(QStringLiteral("itemPickerDialog"));
  setWindowTitle(title);
  auto* column = new QVBoxLayout(this);
  auto* heading = new QLabel(title, this);
  setTextStyle(heading, TextStyle::titleLarge);
  column->addWidget(heading);

  auto* content = new QWidget(this);
  content->setFixedSize(kContentSize);
  auto* inner = new QVBoxLayout(content);
  inner->setContentsMargins(0, 0, 0, 0);
  search_ = new QLineEdit(content);
  search_->setPlaceholderText(QStringLiteral("Search items"));
  search_->addAction(
      materialIcon(QStringLiteral("search"), 18, IconStyle::filled, palette().color(QPalette::PlaceholderText)),
      QLineEdit::LeadingPosition);
  inner->addWidget(search_);
  stack_ = new QStackedLayout;
  list_ = new QListWidget(content);
  noMatch_ = new QLabel(QStringLiteral("No items match."), content);
  noMatch_->setAlignment(Qt::AlignCenter);
  stack_->addWidget(list_);
  stack_->addWidget(noMatch_);
  inner->addLayout(stack_, 1);
  column->addWidget(content);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  setButtonKind(cancel, ButtonKind::text);
  // As an auto-default button, Cancel would answer Enter in the search field and close the dialog.
  cancel->setAutoDefault(false);
  buttons->addWidget(cancel);
  column->addLayout(buttons);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(search_, &QLineEdit::textChanged, this, &ItemPickerDialog::showMatches);
  connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* row) {
    // Holds only while list_ has one row per element of shown_ in the same order. The pick is
    // stored before accept(), so it is there for whoever the closing wakes.
    picked_ = shown_.at(static_cast<std::size_t>(list_->row(row)));
    accept();
  });
  // With the search field still empty, this first call lists all items.
  showMatches();
  search_->setFocus();
}

bool ItemPickerDialog::showsNoMatch() const { return shown_.empty(); }

void ItemPickerDialog::showMatches() {
  shown_ = itemsMatching(items_, search_->text());
  list_->clear();
  for (const Item& item : shown_) list_->addItem(item.name + QLatin1Char('\n') + stockLine(item));
  // The cast gives both branches one type, as QLabel* and QListWidget* do not convert to each
  // other.
  stack_->setCurrentWidget(shown_.empty() ? static_cast<QWidget*>(noMatch_) : list_);
}

Task<std::optional<Item>> pickItem(QPointer<QWidget> context, std::vector<Item> items, QString title) {
  if (!context) co_return std::nullopt;
  QPointer<ItemPickerDialog> dialog = new ItemPickerDialog(std::move(items), title, context);
  const int code = co_await awaitDialog(dialog.data());
  // The dialog is a child of context and can be destroyed with it during the wait; the QPointer is
  // then null and the answer is none. It is not deleted on close, since picked() is read here
  // first.
  std::optional<Item> picked = dialog && code == QDialog::Accepted ? dialog->picked() : std::nullopt;
  if (dialog) dialog->deleteLater();
  co_return picked;
}

}  // namespace morvado
