// The items screen's category filter: a sidebar with a search in the wide
// layout, a row of chips in the compact one, and the dialog that adds a
// category. Both panels show what the screen gives them and report taps.
#pragma once

#include "core/database/generated/categories_table.h"
#include "core/providers/async_value.h"
#include "core/providers/provider_container.h"
#include "core/utils/task.h"

#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace morvado {

using CategoryChoice = std::function<void(std::optional<std::int64_t>)>;

// The categories whose name holds the trimmed, lower-cased query, in order.
std::vector<Category> filterCategories(const std::vector<Category>& categories, const QString& query);

class CategorySidebar : public QWidget {
 public:
  CategorySidebar(CategoryChoice onChoose, std::function<void()> onAdd, std::function<void(QString)> onQuery,
                  QWidget* parent = nullptr);

  void show(const AsyncValue<std::vector<Category>>& categories, std::optional<std::int64_t> selected,
            const QString& query, bool dark);
  QLineEdit* searchField() const { return search_; }
  // The tiles shown now, "All Products" first.
  std::vector<QPushButton*> tiles() const;

 private:
  CategoryChoice onChoose_;
  QLineEdit* search_;
  QWidget* list_;
  QVBoxLayout* listColumn_;
};

class CategoryChipBar : public QWidget {
 public:
  CategoryChipBar(CategoryChoice onChoose, std::function<void()> onAdd, QWidget* parent = nullptr);

  void show(const AsyncValue<std::vector<Category>>& categories, std::optional<std::int64_t> selected,
            const QString& query, bool dark);
  std::vector<QPushButton*> chips() const;

 private:
  CategoryChoice onChoose_;
  QWidget* row_;
};

class AddCategoryDialog : public QDialog {
 public:
  AddCategoryDialog(ProviderContainer& container, QWidget* parent = nullptr);

  QLineEdit* nameField() const { return name_; }
  void save();

 private:
  static Task<void> insert(QPointer<AddCategoryDialog> self, ProviderContainer* container, QString name);

  ProviderContainer& container_;
  QLineEdit* name_;
  bool saving_ = false;
};

Task<void> showCategoryDialog(QPointer<QWidget> parent, ProviderContainer* container);

}  // namespace morvado
