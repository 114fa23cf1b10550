// The reorder dialog: the low and out-of-stock items to order from one
// supplier, each ticked with its suggested quantity. Its result is the ticked
// items with the quantities typed (0 for a text that is no number).
#pragma once

// moc cannot read the coroutine headers; it needs none of their names.
#ifndef Q_MOC_RUN
#include "features/purchases/data/purchase_order_repository.h"
#endif

#include "core/database/generated/items_table.h"

#include <QDialog>

#include <cstdint>
#include <map>
#include <set>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace morvado {

class ReorderDialog : public QDialog {
  Q_OBJECT

 public:
  ReorderDialog(std::vector<Item> candidates, const QString& supplierName, QWidget* parent = nullptr);

  // The selected candidates and their quantities, in the candidates' order.
  OrderQuantities result() const;

  QCheckBox* checkBox(std::int64_t itemId) const { return checks_.at(itemId); }
  QLineEdit* quantityField(std::int64_t itemId) const { return quantities_.at(itemId); }
  QPushButton* createButton() const { return create_; }

 private:
  void setSelected(std::int64_t itemId, bool selected);

  std::vector<Item> candidates_;
  std::set<std::int64_t> selected_;
  std::map<std::int64_t, QCheckBox*> checks_;
  std::map<std::int64_t, QLineEdit*> quantities_;
  QPushButton* create_;
};

}  // namespace morvado
