// The item editor's price presets: a draft list of (price, quantity) pairs the
// dialog owns while it is open, and the panel that adds and removes them.
// Quantities are held in the sell unit itself (0.5 under KGS is 500 g); the
// panel lets them be typed in the unit's partner (g) as well.
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/subscription.h"
#include "domain/sell_unit.h"
#include "features/inventory/data/item_price_preset_repository.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace morvado {

class PricePresetDraft {
 public:
  explicit PricePresetDraft(std::vector<PricePresetPair> pairs = {}) : pairs_(std::move(pairs)) {}

  std::vector<PricePresetPair>& pairs() { return pairs_; }
  const std::vector<PricePresetPair>& pairs() const { return pairs_; }

 private:
  std::vector<PricePresetPair> pairs_;
};

// The quantities offered as chips, in the sell unit.
std::vector<double> presetSuggestions(const SellUnit& unit);

class PricePresetEditor : public QWidget {
 public:
  PricePresetEditor(ProviderContainer& container, std::shared_ptr<PricePresetDraft> draft, QWidget* parent = nullptr);

  // The unit and the item's own unit price; a unit of another code resets the entry unit.
  void setUnit(const SellUnit& unit, double basePrice);
  void add();
  void pickSuggestion(double quantity);
  void remove(std::size_t index);

  QLineEdit* quantityField() const { return quantity_; }
  QLineEdit* priceField() const { return price_; }
  QComboBox* subUnitBox() const { return subUnits_; }
  QString errorText() const { return error_->isVisible() ? error_->text() : QString(); }
  const SubUnit& entryUnit() const { return subs_[sub_]; }

 private:
  std::optional<double> enteredQuantity() const;
  void rebuild();
  void showError(const QString& text);
  void refreshHint();

  ProviderContainer& container_;
  std::shared_ptr<PricePresetDraft> draft_;
  SellUnit unit_ = kDefaultSellUnit;
  std::vector<SubUnit> subs_;
  std::size_t sub_ = 0;
  double basePrice_ = 0;
  QLabel* help_;
  QWidget* chips_;
  QWidget* suggestions_;
  QLineEdit* quantity_;
  QComboBox* subUnits_;
  QLabel* subUnitText_;
  QLineEdit* price_;
  QLabel* error_;
  Subscription currencyWatch_;
};

}  // namespace morvado
