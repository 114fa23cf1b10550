// Picks one item of a list by name: a search field above the matching items.
//
//   std::optional<Item> picked = co_await pickItem(this, dishes, "Recipe for which item?");
#pragma once

// moc cannot read the coroutine headers; it needs none of their names.
#ifndef Q_MOC_RUN
#include "core/utils/task.h"
#endif

#include "core/database/generated/items_table.h"

#include <QDialog>
#include <QPointer>

#include <optional>
#include <vector>

class QLineEdit;
class QListWidget;
class QLabel;
class QStackedLayout;

namespace morvado {

// The items whose lower-cased name contains the trimmed query lower-cased, in order.
std::vector<Item> itemsMatching(const std::vector<Item>& items, const QString& query);

class ItemPickerDialog : public QDialog {
  Q_OBJECT

 public:
  ItemPickerDialog(std::vector<Item> items, const QString& title, QWidget* parent = nullptr);

  std::optional<Item> picked() const { return picked_; }
  QLineEdit* searchField() const { return search_; }
  QListWidget* list() const { return list_; }
  bool showsNoMatch() const;

 private:
  void showMatches();

  std::vector<Item> items_;
  std::vector<Item> shown_;
  std::optional<Item> picked_;
  QLineEdit* search_;
  QListWidget* list_;
  QLabel* noMatch_;
  QStackedLayout* stack_;
};

Task<std::optional<Item>> pickItem(QPointer<QWidget> context, std::vector<Item> items, QString title);

}  // namespace morvado
