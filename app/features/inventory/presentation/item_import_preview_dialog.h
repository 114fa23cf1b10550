// The preview of an items import: what the plan will add, update and skip,
// the new categories and ignored columns, the two apply options and the rows
// skipped or warned about. Nothing is written here; the choice is returned.
//
//   std::optional<ItemImportChoice> choice = co_await ItemImportPreviewDialog::ask(screen, fileName, plan);
#pragma once

#include "core/utils/task.h"
#include "features/inventory/data/item_import_plan.h"

#include <QCheckBox>
#include <QDialog>
#include <QPointer>
#include <QPushButton>

#include <optional>

namespace morvado {

struct ItemImportChoice {
  bool updateExisting = true;
  bool updateStock = true;
};

class ItemImportPreviewDialog : public QDialog {
 public:
  static constexpr int kListedIssues = 100;

  ItemImportPreviewDialog(const QString& fileName, const ItemImportPlan& plan, QWidget* parent = nullptr);

  // None when cancelled or closed, also when the parent goes first.
  static Task<std::optional<ItemImportChoice>> ask(QPointer<QWidget> parent, QString fileName, ItemImportPlan plan);

  ItemImportChoice choice() const;
  QCheckBox* updateExistingBox() const { return updateExisting_; }
  QCheckBox* updateStockBox() const { return updateStock_; }
  QPushButton* importButton() const { return import_; }

 private:
  QWidget* counter(const QString& label, int value, const QColor& colour);
  QWidget* issueSection(const QString& label, const std::vector<ItemImportIssue>& issues, const QColor& colour);

  QCheckBox* updateExisting_ = nullptr;
  QCheckBox* updateStock_ = nullptr;
  QPushButton* import_ = nullptr;
};

}  // namespace morvado
