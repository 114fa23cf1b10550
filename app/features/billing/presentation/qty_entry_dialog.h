// The quantity and weight dialog: a price preset tapped, or a quantity typed in
// the item's unit or one of its sub-units (g for a kg item). It changes
// nothing; the caller adds what comes back.
//
//   std::optional<QtyEntryResult> chosen = co_await showQtyEntryDialog(screen, container, rice, std::nullopt, presets);
//   std::optional<double> quantity = co_await showWeightEntryDialog(screen, container, rice, 0.35);
#pragma once

// moc cannot read the coroutine headers; it needs none of their names.
#ifndef Q_MOC_RUN
#include "core/utils/task.h"
#endif

#include "core/database/generated/item_price_presets_table.h"
#include "core/database/generated/items_table.h"
#include "core/providers/provider_container.h"
#include "core/utils/subscription.h"
#include "features/billing/data/add_item_prompts.h"
#include "domain/sell_unit.h"

#include <QDialog>

#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace morvado {

class ScanBurstWatch;

using QtyEntryResult = QtyEntry;

// The quantity typed, in the sell unit: the text with "," as ".", times the
// entry unit's factor; none unless it is a number above 0.
std::optional<double> baseQuantityOf(const QString& text, double factor);

class QtyEntryDialog : public QDialog {
  Q_OBJECT

 public:
  QtyEntryDialog(ProviderContainer& container, Item item, std::vector<ItemPricePreset> presets, double initialQty,
                 QWidget* parent = nullptr);

  // "Add" or Enter: closes with the quantity, or shows the error.
  void submit();
  // Switches the entry unit, carrying the quantity over.
  void switchSub(int index);

  const std::optional<QtyEntryResult>& chosen() const { return chosen_; }
  QLineEdit* quantityField() const { return field_; }
  std::vector<QPushButton*> presetButtons() const { return presetButtons_; }
  std::vector<QPushButton*> unitToggles() const { return toggles_; }
  QString errorText() const;
  QString summaryText() const;
  QString priceText() const;
  QString fieldLabelText() const;

 private:
  std::optional<double> baseQty() const;
  void showError(const QString& text);
  void refresh();

  ProviderContainer& container_;
  Item item_;
  SellUnit unit_;
  std::vector<ItemPricePreset> presets_;
  std::vector<SubUnit> subs_;
  int sub_ = 0;
  std::optional<QtyEntryResult> chosen_;
  std::vector<QPushButton*> presetButtons_;
  std::vector<QPushButton*> toggles_;
  QLabel* price_;
  QLabel* fieldLabel_;
  QLineEdit* field_;
  QLabel* error_;
  QLabel* summary_;
  ScanBurstWatch* burst_;
  Subscription formatter_;
  Subscription resolver_;
};

Task<std::optional<QtyEntryResult>> showQtyEntryDialog(QWidget* context, ProviderContainer& container, Item item,
                                                       std::optional<double> initialQty,
                                                       std::vector<ItemPricePreset> presets = {});
// The cart's quantity change of a weighed line; none when cancelled.
Task<std::optional<double>> showWeightEntryDialog(QWidget* context, ProviderContainer& container, Item item,
                                                  double quantity);

}  // namespace morvado
