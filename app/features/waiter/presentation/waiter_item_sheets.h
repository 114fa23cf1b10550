// The two sheets of the order screen: choosing add-ons, a note and a quantity
// for one item, and reviewing the draft before it goes to the kitchen.
#pragma once

#include "features/waiter/data/waiter_order_draft.h"
#include "features/waiter/presentation/waiter_bottom_sheet.h"

#include <functional>

namespace morvado {

struct WaiterItemChoice {
  std::vector<WaiterModifier> modifiers;  // checked, in the item's order
  std::optional<QString> note;            // trimmed, none when blank
  int quantity = 1;
};

// "Add" closes the sheet and hands over the choice; closing it otherwise adds nothing.
WaiterBottomSheet* openCustomizeSheet(QWidget* page, const WaiterMenuItem& item, const QString& currency,
                                      std::function<void(WaiterItemChoice)> onAdd);

struct WaiterReviewActions {
  // A stepper press on line `index`; the sheet draws the draft again afterwards.
  std::function<void(std::size_t index, double delta)> step;
  std::function<void()> send;
};

// Shows `draft` as it stands after each step; closes itself when the draft is empty.
WaiterBottomSheet* openReviewSheet(QWidget* page, const QString& tableName, const QString& currency,
                                   const WaiterOrderDraft& draft, WaiterReviewActions actions);

}  // namespace morvado
