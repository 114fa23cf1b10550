// One purchase order as a card: its head, facts and lines with their values
// and total. A draft is filled, given its invoice number, deleted or received
// into stock here; a received order is paid. Everything it changes reaches
// the screens through their watch queries.
//
//   auto* card = new PurchaseOrderCard(container, order, supplier, this);   // supplier: none on its own page
#pragma once

// moc cannot read the coroutine headers; it needs none of their names.
#ifndef Q_MOC_RUN
#include "core/utils/task.h"
#endif

#include "core/database/generated/items_table.h"
#include "core/database/generated/purchase_orders_table.h"
#include "core/database/generated/suppliers_table.h"
#include "core/providers/provider_container.h"
#include "core/utils/subscription.h"
#include "features/purchases/data/purchase_order_repository.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QVBoxLayout;

namespace morvado {

class Card;

class PurchaseOrderCard : public QWidget {
  Q_OBJECT

 public:
  PurchaseOrderCard(ProviderContainer& container, PurchaseOrder order, std::optional<Supplier> supplier,
                    QWidget* parent = nullptr);

  const PurchaseOrder& order() const { return order_; }
  const std::optional<Supplier>& supplier() const { return supplier_; }
  QString headText() const;
  QString statusText() const;
  QString factsText() const;
  // "name × quantity @ cost | value" per line, or "No items yet".
  QStringList lineTexts() const { return lineTexts_; }
  QString totalText() const;
  // The line edit icons of a draft, in line order.
  std::vector<QPushButton*> lineEditButtons() const { return lineEditButtons_; }
  // Each is none where the order's state does not offer it.
  QPushButton* addItemButton() const { return addItem_; }
  QPushButton* detailsButton() const { return details_; }
  QPushButton* deleteButton() const { return delete_; }
  QPushButton* receiveButton() const { return receive_; }
  QPushButton* payButton() const { return pay_; }

 private:
  void showLines(const std::vector<PoLine>& lines);
  static Task<void> editLine(QPointer<PurchaseOrderCard> self, PoLine line);
  static Task<void> receiveOrder(QPointer<PurchaseOrderCard> self);
  static Task<void> deleteOrder(QPointer<PurchaseOrderCard> self);
  static Task<void> editDetails(QPointer<PurchaseOrderCard> self);
  static Task<void> payOrder(QPointer<PurchaseOrderCard> self);

  ProviderContainer& container_;
  PurchaseOrder order_;
  std::optional<Supplier> supplier_;
  std::vector<PoLine> lines_;
  QLabel* head_;
  QLabel* status_;
  QLabel* facts_;
  QVBoxLayout* lineRows_;
  QLabel* total_;
  QWidget* totalRow_;
  QPushButton* addItem_ = nullptr;
  QPushButton* details_ = nullptr;
  QPushButton* delete_ = nullptr;
  QPushButton* receive_ = nullptr;
  QPushButton* pay_ = nullptr;
  QStringList lineTexts_;
  std::vector<QPushButton*> lineEditButtons_;
  Subscription watching_;
};

// Active items by name whose name or code holds the search text, 60 at most.
class PoItemPickerDialog : public QDialog {
  Q_OBJECT

 public:
  PoItemPickerDialog(ProviderContainer& container, QWidget* parent = nullptr);

  QLineEdit* searchField() const { return search_; }
  QListWidget* list() const { return list_; }
  QString emptyText() const;
  std::optional<Item> chosen() const { return chosen_; }

 private:
  static Task<void> search(QPointer<PoItemPickerDialog> self, QString text, int generation);

  ProviderContainer& container_;
  QLineEdit* search_;
  QListWidget* list_;
  QLabel* empty_;
  std::vector<Item> items_;
  std::optional<Item> chosen_;
  int generation_ = 0;
};

struct PoLineInput {
  double cost = 0;
  double quantity = 0;  // 0: remove the line
};

class PoLineDialog : public QDialog {
  Q_OBJECT

 public:
  PoLineDialog(std::optional<Item> item, std::optional<double> quantity, std::optional<double> cost, bool canRemove,
               QWidget* parent = nullptr);

  QLineEdit* quantityField() const { return quantity_; }
  QLineEdit* costField() const { return cost_; }
  QPushButton* saveButton() const { return save_; }
  QPushButton* removeButton() const { return remove_; }
  QString errorText() const;
  std::optional<PoLineInput> result() const { return result_; }

 private:
  void save();

  std::optional<Item> item_;
  QLineEdit* quantity_;
  QLineEdit* cost_;
  QLabel* error_;
  QPushButton* save_;
  QPushButton* remove_ = nullptr;
  std::optional<PoLineInput> result_;
};

Task<std::optional<Item>> showItemPickerDialog(QPointer<QWidget> parent, ProviderContainer* container);
Task<std::optional<PoLineInput>> showPoLineDialog(QPointer<QWidget> parent, std::optional<Item> item,
                                                  std::optional<double> quantity, std::optional<double> cost,
                                                  bool canRemove);
// The item picker, then the line form, over the window of `parent`; a quantity above 0 is added to the order.
Task<void> addItemToPo(QPointer<QWidget> parent, ProviderContainer* container, std::int64_t orderId);

// Lays out one card per order in `list`, keeping the cards whose order and supplier are unchanged, so
// that a dialog opened from a card stays open while other orders change.
void showPurchaseOrderCards(QVBoxLayout* list, ProviderContainer& container, const std::vector<PurchaseOrder>& orders,
                            const std::function<std::optional<Supplier>(const PurchaseOrder&)>& supplierOf,
                            QWidget* parent);

}  // namespace morvado
