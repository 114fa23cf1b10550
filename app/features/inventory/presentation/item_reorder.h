// The items screen's reorder mode: a banner with Cancel and "Save order" over
// a list of the products that is put in order by dragging. Nothing is written
// before "Save order"; the screen does the write.
#pragma once

#include "core/database/generated/categories_table.h"
#include "core/database/generated/items_table.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace morvado {

QString reorderEmptyText(bool allProducts);

class ItemReorderView : public QWidget {
 public:
  ItemReorderView(std::function<void()> onCancel, std::function<void()> onSave, QWidget* parent = nullptr);

  // `categories` names the rows' categories when all products are listed.
  void start(std::vector<Item> items, bool allProducts, const std::vector<Category>& categories,
             const QString& currencySymbol, const QColor& primary);
  // A drop of the row at `from` at `to`, counted as if the row were still there.
  void moveRow(int from, int to);
  std::vector<std::int64_t> orderedIds() const;
  const std::vector<Item>& items() const { return items_; }
  QListWidget* list() const { return list_; }
  QPushButton* saveButton() const { return save_; }

 private:
  void fill();

  std::vector<Item> items_;
  bool allProducts_ = true;
  std::vector<Category> categories_;
  QString symbol_;
  QColor primary_;
  QLabel* banner_;
  QLabel* empty_;
  QListWidget* list_;
  QPushButton* save_;
};

}  // namespace morvado
