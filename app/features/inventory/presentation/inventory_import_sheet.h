// The items screen's import sheet: import an Excel or CSV file, or pick a shop
// kind whose sample catalogue to import or to save as a CSV file.
//
//   std::optional<InventoryImportChoice> choice = co_await InventoryImportSheet::ask(screen);
#pragma once

#include "core/utils/task.h"
#include "features/inventory/data/business_type.h"

#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <optional>
#include <variant>

namespace morvado {

struct InventoryImportCsvFile {
  bool operator==(const InventoryImportCsvFile&) const = default;
};
struct InventoryImportSampleCatalog {
  BusinessType type;
  bool operator==(const InventoryImportSampleCatalog&) const = default;
};
struct InventoryDownloadSampleCsv {
  BusinessType type;
  bool operator==(const InventoryDownloadSampleCsv&) const = default;
};
using InventoryImportChoice = std::variant<InventoryImportCsvFile, InventoryImportSampleCatalog, InventoryDownloadSampleCsv>;

class InventoryImportSheet : public QDialog {
 public:
  explicit InventoryImportSheet(QWidget* parent = nullptr);

  // None when the sheet is closed without a choice, also when the parent goes first.
  static Task<std::optional<InventoryImportChoice>> ask(QPointer<QWidget> parent);

  const std::optional<InventoryImportChoice>& choice() const { return choice_; }
  QLineEdit* searchField() const { return search_; }
  // The kinds the list shows now, in order.
  std::vector<BusinessType> shownKinds() const { return shown_; }

 private:
  void choose(InventoryImportChoice choice);
  void rebuildList();

  QLineEdit* search_ = nullptr;
  QWidget* list_ = nullptr;
  QVBoxLayout* listLayout_ = nullptr;
  std::vector<BusinessType> shown_;
  std::optional<InventoryImportChoice> choice_;
};

}  // namespace morvado
