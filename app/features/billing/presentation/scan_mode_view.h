// The register's scan mode panel: a scan field with type-ahead suggestions
// and the cart as a table of scanned lines with quantity steppers. A scanner
// that types like a keyboard fills the focused field and submits it with Enter.
//
//   auto* scan = new ScannerView(container, importPrompt, parent);
#pragma once

// moc cannot read the coroutine headers; it needs none of their names.
#ifndef Q_MOC_RUN
#include "core/utils/task.h"
#include "features/billing/data/add_item_prompts.h"
#include "features/hardware/data/barcode_scan_service.h"
#endif

#include "core/database/generated/items_table.h"
#include "core/providers/provider_container.h"
#include "core/utils/subscription.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;

namespace morvado {

class ScannerView : public QWidget {
  Q_OBJECT

 public:
  // `importPrompt` confirms a product found online for an unknown barcode.
  ScannerView(ProviderContainer& container, OffImportPrompt importPrompt, QWidget* parent = nullptr);

  QLineEdit* scanField() const { return field_; }
  QPushButton* addButton() const { return add_; }
  QListWidget* suggestions() const { return suggestions_; }
  bool loaded() const { return loaded_; }
  // The buttons of the scanned line at `row`, in cart order.
  QPushButton* plusButton(int row) const;
  QPushButton* minusButton(int row) const;
  QPushButton* removeButton(int row) const;
  // The texts of the scanned line's cells: details, SKU, price, quantity, total.
  QStringList lineTexts(int row) const;

 private:
  struct LineWidgets {
    QLabel* details = nullptr;
    QLabel* sku = nullptr;
    QLabel* price = nullptr;
    QLabel* quantity = nullptr;
    QLabel* total = nullptr;
    QPushButton* minus = nullptr;
    QPushButton* plus = nullptr;
    QPushButton* remove = nullptr;
  };

  static Task<void> loadItems(QPointer<ScannerView> self, ProviderContainer* container);
  static Task<void> submit(QPointer<ScannerView> self, ProviderContainer* container, QString text);
  static Task<void> addAndClear(QPointer<ScannerView> self, std::shared_ptr<AddItemPrompts> prompts,
                                ProviderContainer* container, Item item);

  void showSuggestions();
  void rebuildLines();
  void focusField();

  ProviderContainer& container_;
  OffImportPrompt importPrompt_;
  std::shared_ptr<AddItemPrompts> addPrompts_;
  std::vector<Item> items_;
  std::vector<Item> suggested_;
  bool loaded_ = false;

  QLineEdit* field_ = nullptr;
  QPushButton* add_ = nullptr;
  QListWidget* suggestions_ = nullptr;
  QStackedWidget* linesStack_ = nullptr;
  QWidget* emptyCart_ = nullptr;
  QWidget* linesPage_ = nullptr;
  QGridLayout* linesGrid_ = nullptr;
  std::vector<LineWidgets> lines_;
  Subscription cart_;
  Subscription prices_;
};

}  // namespace morvado
