// The stock adjustment dialog of an item card: stock in, stock out, damaged
// or a physical count, with the stock it leaves shown before saving. It shows
// the item as the stock screen's list has it now, so a sale made meanwhile is
// in what it shows and checks; the save runs once however often it is pressed.
//
//   spawn(showStockAdjustDialog(this, container, item));
#pragma once

// moc cannot read the coroutine headers; it needs none of their names.
#ifndef Q_MOC_RUN
#include "core/utils/task.h"
#endif

#include "core/database/generated/items_table.h"
#include "core/providers/provider_container.h"
#include "core/utils/subscription.h"
#include "features/inventory/data/stock_movement_type.h"

#include <QDialog>
#include <QPointer>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace morvado {

class StockAdjustDialog : public QDialog {
  Q_OBJECT

 public:
  StockAdjustDialog(ProviderContainer& container, Item item, QWidget* parent = nullptr);

  void chooseKind(StockMovementType type);
  void save();

  QLineEdit* quantityField() const { return quantity_; }
  QLineEdit* noteField() const { return note_; }
  QPushButton* chip(StockMovementType type) const;
  // The error shown, empty when none.
  QString errorText() const;
  // "New stock: …", empty when the quantity is no number.
  QString newStockText() const;

 private:
  static Task<void> write(QPointer<StockAdjustDialog> self, ProviderContainer* container, Item item,
                          StockMovementType type, double quantity, QString note, std::optional<QString> staffName);
  void refresh();
  void showError(const std::optional<QString>& error);
  const Item& item() const { return item_; }

  ProviderContainer& container_;
  Item item_;
  StockMovementType type_ = StockMovementType::stockIn;
  bool saving_ = false;
  Subscription items_;
  QLabel* title_;
  QLabel* inStock_;
  QLabel* quantityLabel_;
  QLineEdit* quantity_;
  QLineEdit* note_;
  QLabel* newStock_;
  QLabel* error_;
  QPushButton* save_;
};

Task<void> showStockAdjustDialog(QWidget* context, ProviderContainer& container, Item item);

}  // namespace morvado
