// Labels for many items at once: pick items (search, category, select all),
// set labels per item (a default and each item's own), the barcode type and
// the label size; then print item after item, or save one A4 sticker sheet.
#pragma once

#include "core/database/generated/categories_table.h"
#include "core/database/generated/items_table.h"
#include "core/providers/provider_container.h"
#include "core/utils/task.h"
#include "features/hardware/data/label_size.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace morvado {

// The labels state of the dialog, kept apart from its widgets.
struct BulkLabelSelection {
  std::vector<Item> items;
  std::set<std::int64_t> selected;
  QString query;  // lower-cased, not trimmed
  std::optional<std::int64_t> category;
  int defaultCopies = 1;
  std::map<std::int64_t, int> itemCopies;

  std::vector<Item> filtered() const;
  bool allSelected() const;
  void toggleAll();
  int copiesFor(std::int64_t id) const;
  int totalLabels() const;
  // The selected items in the loaded order.
  std::vector<Item> chosen() const;
};

class BulkLabelPrintDialog : public QDialog {
 public:
  BulkLabelPrintDialog(ProviderContainer& container, QWidget* parent = nullptr);

  const BulkLabelSelection& selection() const { return state_; }
  QLineEdit* searchField() const { return search_; }
  QLabel* errorLabel() const { return error_; }
  QPushButton* printButton() const { return print_; }
  QPushButton* pdfButton() const { return pdf_; }
  bool isLoading() const { return loading_; }

  void toggle(std::int64_t id);
  void toggleAll();
  void setDefaultCopies(int copies);
  void setItemCopies(std::int64_t id, int copies);
  void chooseType(LabelBarcodeType type);
  void chooseSize(LabelSize size);
  void startPrint();
  void startExport();

 private:
  static Task<void> load(QPointer<BulkLabelPrintDialog> self, ProviderContainer* container);
  static Task<void> runPrint(QPointer<BulkLabelPrintDialog> self, ProviderContainer* container, std::vector<Item> items);
  static Task<void> runExport(QPointer<BulkLabelPrintDialog> self, ProviderContainer* container,
                              std::vector<Item> items);
  void refresh();

  ProviderContainer& container_;
  BulkLabelSelection state_;
  std::vector<Category> categories_;
  bool loading_ = true;
  bool busy_ = false;
  int printed_ = 0;
  int total_ = 0;
  std::optional<QString> errorText_;
  LabelBarcodeType type_ = LabelBarcodeType::code128;
  LabelSize size_ = LabelSize::medium;
  QPushButton* close_;
  QPushButton* pdf_;
  QPushButton* print_;
  QCheckBox* all_;
  QLabel* count_;
  QLineEdit* search_;
  QComboBox* categoryBox_;
  QWidget* list_;
  QVBoxLayout* rows_;
  QLabel* defaultCopies_;
  QLabel* summary_;
  QLabel* progress_;
  QLabel* error_;
  QPushButton* dismiss_;
};

Task<void> showBulkLabelPrintDialog(QPointer<QWidget> parent, ProviderContainer* container);

}  // namespace morvado
