// The add-ons of one saved item ("Add-ons for Pizza"): each change is saved at
// once, so closing saves nothing more and a cancelled item editor keeps them.
#pragma once

#include "core/database/generated/item_modifiers_table.h"
#include "core/database/generated/items_table.h"
#include "core/providers/provider_container.h"
#include "core/utils/subscription.h"
#include "core/utils/task.h"

#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <vector>

namespace morvado {

class ItemModifiersEditor : public QDialog {
 public:
  ItemModifiersEditor(ProviderContainer& container, Item item, QWidget* parent = nullptr);

  QLineEdit* nameField() const { return name_; }
  QLineEdit* priceField() const { return price_; }
  const std::vector<ItemModifier>& shown() const { return shown_; }
  void add();

 private:
  static Task<void> insert(QPointer<ItemModifiersEditor> self, ProviderContainer* container, std::int64_t itemId,
                           QString name, double price);
  void show(const std::vector<ItemModifier>& modifiers);

  ProviderContainer& container_;
  Item item_;
  QLineEdit* name_;
  QLineEdit* price_;
  QWidget* list_;
  QVBoxLayout* rows_;
  std::vector<ItemModifier> shown_;
  Subscription watch_;
};

Task<void> showItemModifiersEditor(QPointer<QWidget> parent, ProviderContainer* container, Item item);

}  // namespace morvado
