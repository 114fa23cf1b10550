// The add-on picker: which paid add-ons go with this line. The add flow asks
// it only for an item that has active add-ons.
//
//   std::optional<std::vector<CartModifier>> chosen = co_await pickItemModifiers(screen, container, pizza, addOns);
#pragma once

// moc cannot read the coroutine headers; it needs none of their names.
#ifndef Q_MOC_RUN
#include "core/utils/task.h"
#endif

#include "core/database/generated/item_modifiers_table.h"
#include "core/database/generated/items_table.h"
#include "core/providers/provider_container.h"
#include "features/billing/data/cart_modifier.h"

#include <QDialog>

#include <optional>
#include <vector>

class QCheckBox;
class QPushButton;

namespace morvado {

class ItemModifierPicker : public QDialog {
  Q_OBJECT

 public:
  ItemModifierPicker(ProviderContainer& container, Item item, std::vector<ItemModifier> modifiers,
                     QWidget* parent = nullptr);

  // None until "No add-ons" or "Add" closes the dialog.
  const std::optional<std::vector<CartModifier>>& chosen() const { return chosen_; }
  std::vector<QCheckBox*> rows() const { return rows_; }
  QPushButton* addButton() const { return add_; }
  QPushButton* noneButton() const { return none_; }

 private:
  void refresh();
  void finishWith(std::vector<CartModifier> modifiers);

  ProviderContainer& container_;
  Item item_;
  std::vector<ItemModifier> modifiers_;
  std::optional<std::vector<CartModifier>> chosen_;
  std::vector<QCheckBox*> rows_;
  QPushButton* none_;
  QPushButton* add_;
};

// The ticked add-ons in list order, an empty list for none, or none when cancelled.
Task<std::optional<std::vector<CartModifier>>> pickItemModifiers(QWidget* context, ProviderContainer& container,
                                                                 Item item, std::vector<ItemModifier> modifiers);

}  // namespace morvado
