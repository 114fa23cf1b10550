/*
 * Edits a list of fixed prices for set quantities, held in a draft shared with the owner. Adding
 * and removing write straight to the draft and then rebuild the chips from it, so the widgets keep
 * no list of their own. Quantities are stored in the selling unit; the chosen sub-unit's factor
 * converts what is typed. A change of unit or currency goes through the same rebuild.
 */
#include "features/inventory/presentation/price_preset_editor.h"

#include "core/l10n/currency_notifier.h"
#include "core/utils/currency.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/stock_colors.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace morvado {

namespace {

// Quantities reached through a factor may differ in the last bits: 250 times 0.001 and a typed
// 0.25 must count as the same quantity.
constexpr double kSameQuantity = 1e-9;

// A comma is read as the decimal mark, so "1,5" gives 1.5, while "1,234.5" becomes "1.234.5" and
// is refused. Empty text, zero and overflow to infinity give nothing as well.
std::optional<double> typedNumber(const QString& text) {
  bool ok = false;
  const double value = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
  if (!ok || !std::isfinite(value) || value <= 0) return std::nullopt;
  return value;
}

// Empties a row before it is filled again, the trailing stretch included, which has no widget. A
// click on a chip leads here while that chip is still sending its signal, so it is deleted later
// rather than at once; hiding and unparenting take it off the screen meanwhile.
void clearPresetLayout(QLayout* layout) {
  while (QLayoutItem* child = layout->takeAt(0)) {
    if (QWidget* widget = child->widget()) {
      widget->hide();
      widget->setParent(nullptr);
      widget->deleteLater();
    }
    delete child;
  }
}

}  // namespace

// The quantities are in the unit itself, not in a sub-unit: 0.25 for KGS is a quarter of that
// unit. Units not named here get pack counts.
std::vector<double> presetSuggestions(const SellUnit& unit) {
  if (unit.code == "KGS") return {0.1, 0.25, 0.5, 1, 2, 5};
  if (unit.code == "GRM") return {50, 100, 250, 500, 1000};
  if (unit.code == "LTR") return {0.25, 0.5, 1, 2, 5};
  if (unit.code == "MLT") return {100, 250, 500, 1000};
  if (unit.code == "MTR") return {0.5, 1, 2, 5};
  return {2, 5, 10, 12};
}

// subs_ is computed from unit_, so unit_ must be declared before it in the class: members are
// initialised in the order of declaration.
PricePresetEditor::PricePresetEditor(ProviderContainer& container, std::shared_ptr<PricePresetDraft> draft,
                                     QWidget* parent)
    : QWidget(parent), container_(container), draft_(std::move(draft)), subs_(subUnitsFor(unit_)) {
  setObjectName(QStringLiteral("pricePresetEditor"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  help_ = new QLabel(this);
  help_->setWordWrap(true);
  help_->setStyleSheet(QStringLiteral("font-size: 12px;"));
  column->addWidget(help_);
  chips_ = new QWidget(this);
  // Installs itself as the widget's layout. rebuild casts it back to QHBoxLayout to add the
  // stretch, so another kind of layout here would break that cast.
  new QHBoxLayout(chips_);
  chips_->layout()->setContentsMargins(0, 0, 0, 0);
  column->addWidget(chips_);
  suggestions_ = new QWidget(this);
  new QHBoxLayout(suggestions_);
  suggestions_->layout()->setContentsMargins(0, 0, 0, 0);
  column->addWidget(suggestions_);
  auto* entry = new QHBoxLayout;
  // Keeps out signs, letters and exponents while typing, but still lets "1..2" through, which
  // typedNumber refuses later.
  const auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), this);
  quantity_ = new QLineEdit(this);
  quantity_->setPlaceholderText(QStringLiteral("Quantity"));
  quantity_->setValidator(digits);
  quantity_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  connect(quantity_, &QLineEdit::textChanged, this, [this] { refreshHint(); });
  subUnits_ = new QComboBox(this);
  connect(subUnits_, &QComboBox::activated, this, [this](int index) {
    if (index >= 0) sub_ = static_cast<std::size_t>(index);
    refreshHint();
  });
  subUnitText_ = new QLabel(this);
  price_ = new QLineEdit(this);
  price_->setPlaceholderText(QStringLiteral("Price"));
  price_->setValidator(digits);
  price_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  connect(price_, &QLineEdit::returnPressed, this, &PricePresetEditor::add);
  auto* addButton = new QToolButton(this);
  addButton->setObjectName(QStringLiteral("addPresetButton"));
  addButton->setToolTip(QStringLiteral("Add preset"));
  addButton->setIcon(materialIcon(QStringLiteral("add_circle"), 22, IconStyle::outlined, kStockGreen));
  connect(addButton, &QToolButton::clicked, this, &PricePresetEditor::add);
  entry->addWidget(quantity_, 3);
  entry->addWidget(subUnits_);
  entry->addWidget(subUnitText_);
  entry->addWidget(price_, 3);
  entry->addWidget(addButton);
  column->addLayout(entry);
  error_ = new QLabel(this);
  error_->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(kStockRed.name()));
  error_->hide();
  column->addWidget(error_);
  // The chips and the price hint carry formatted amounts, so a new currency has to redraw them.
  currencyWatch_ = container_.listen(currencyFormatterProvider, [this](const CurrencyFormatter&) { rebuild(); });
  rebuild();
}

// A different unit starts at its first sub-unit, because the old index could lie past the end of
// the new list. The same unit keeps the user's choice. Quantities already in the draft keep their
// numbers and are shown in the new unit.
void PricePresetEditor::setUnit(const SellUnit& unit, double basePrice) {
  if (unit.code != unit_.code) sub_ = 0;
  unit_ = unit;
  subs_ = subUnitsFor(unit_);
  basePrice_ = basePrice;
  rebuild();
}

std::optional<double> PricePresetEditor::enteredQuantity() const {
  const std::optional<double> typed = typedNumber(quantity_->text());
  if (!typed) return std::nullopt;
  // With a factor of 0.001, a typed 250 becomes 0.25. sub_ must be a valid index into subs_.
  return *typed * subs_[sub_].factor;
}

// Checks quantity, price and duplicate in that order and stops at the first that fails, leaving
// the draft and the typed texts as they were. The price is for the whole quantity, not for one
// unit.
void PricePresetEditor::add() {
  const std::optional<double> quantity = enteredQuantity();
  if (!quantity) return showError(QStringLiteral("Enter a quantity"));
  const std::optional<double> price = typedNumber(price_->text());
  if (!price) return showError(QStringLiteral("Enter the price for this quantity"));
  std::vector<PricePresetPair>& pairs = draft_->pairs();
  if (std::any_of(pairs.begin(), pairs.end(),
                  [&](const PricePresetPair& pair) { return std::abs(pair.quantity - *quantity) < kSameQuantity; })) {
    return showError(QStringLiteral("That quantity already has a price"));
  }
  pairs.push_back({.price = *price, .quantity = *quantity});
  // Keeps the draft ascending by quantity, the order in which rebuild shows the chips.
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const PricePresetPair& a, const PricePresetPair& b) { return a.quantity < b.quantity; });
  quantity_->clear();
  price_->clear();
  error_->hide();
  rebuild();
}

// Fills in the quantity but adds nothing: the price is still to be typed. Amounts below 1 move to
// the second sub-unit when that is a smaller one, so 0.25 at a factor of 0.001 appears as 250.
void PricePresetEditor::pickSuggestion(double quantity) {
  std::size_t chosen = 0;
  if (subs_.size() >= 2 && subs_[1].factor < 1 && quantity < 1) chosen = 1;
  // Set before the text, because setText triggers refreshHint, which converts with the current
  // sub-unit.
  sub_ = chosen;
  QString text = QString::number(quantity / subs_[sub_].factor, 'f', 3);
  // Three decimals are written at first, so there is a point to stop at: "250.000" becomes "250"
  // and "1.500" becomes "1.5", with the zeros of whole numbers kept.
  text.remove(QRegularExpression(QStringLiteral("\\.?0+$")));
  quantity_->setText(text);
  error_->hide();
  rebuild();
}

void PricePresetEditor::remove(std::size_t index) {
  std::vector<PricePresetPair>& pairs = draft_->pairs();
  if (index < pairs.size()) pairs.erase(pairs.begin() + static_cast<std::ptrdiff_t>(index));
  rebuild();
}

void PricePresetEditor::showError(const QString& text) {
  error_->setText(text);
  error_->show();
}

// Suggests the price at the base rate: a base price of 500 and a quantity of 0.25 give 125. It is
// a placeholder, so add() still asks for a typed price.
void PricePresetEditor::refreshHint() {
  const std::optional<double> quantity = enteredQuantity();
  price_->setPlaceholderText(quantity && basePrice_ > 0
                                 ? container_.read(currencyFormatterProvider).format(basePrice_ * *quantity)
                                 : QStringLiteral("Price"));
}

// Redraws the whole editor from the draft, the unit and the currency. It can run at any time, as
// the typed quantity and price are left alone.
void PricePresetEditor::rebuild() {
  help_->setText(unit_.isDecimal ? QStringLiteral("Set a fixed price for common weights — e.g. 1 kg ₹500, 500 g ₹300. "
                                                  "Cashiers tap them instead of typing the weight.")
                                 : QStringLiteral("Set a fixed price for common pack sizes — e.g. 12 for ₹100."));
  const CurrencyFormatter money = container_.read(currencyFormatterProvider);
  clearPresetLayout(chips_->layout());
  const std::vector<PricePresetPair>& pairs = draft_->pairs();
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    auto* chip = new QPushButton(formatQtyNatural(unit_, pairs[i].quantity) + QStringLiteral(" • ") +
                                     formatCurrencyAmount(money.symbol, pairs[i].price,
                                                          {.isTotal = true, .totalOnly = money.totalOnly}) +
                                     QStringLiteral("  ✕"),
                                 chips_);
    chip->setObjectName(QStringLiteral("presetChip"));
    // The captured position matches the draft until the next change to it, and add and remove both
    // rebuild after changing it.
    connect(chip, &QPushButton::clicked, this, [this, i] { remove(i); });
    chips_->layout()->addWidget(chip);
  }
  static_cast<QHBoxLayout*>(chips_->layout())->addStretch(1);
  chips_->setVisible(!pairs.empty());
  clearPresetLayout(suggestions_->layout());
  for (double quantity : presetSuggestions(unit_)) {
    auto* chip = new QPushButton(formatQtyNatural(unit_, quantity), suggestions_);
    chip->setObjectName(QStringLiteral("presetSuggestion"));
    chip->setStyleSheet(QStringLiteral("font-size: 12px; padding: 2px 8px;"));
    connect(chip, &QPushButton::clicked, this, [this, quantity] { pickSuggestion(quantity); });
    suggestions_->layout()->addWidget(chip);
  }
  static_cast<QHBoxLayout*>(suggestions_->layout())->addStretch(1);
  // Items follow the order of subs_, so the index the box reports is an index into that list. sub_
  // is kept outside the box and therefore survives the clear.
  const QSignalBlocker quiet(subUnits_);
  subUnits_->clear();
  for (const SubUnit& sub : subs_) subUnits_->addItem(QString::fromUtf8(sub.label));
  subUnits_->setCurrentIndex(static_cast<int>(sub_));
  subUnits_->setVisible(subs_.size() >= 2);
  // With a single sub-unit there is nothing to choose, so a plain label stands in for the box.
  // front() needs subs_ to hold at least one entry.
  subUnitText_->setText(QString::fromUtf8(subs_.front().label));
  subUnitText_->setVisible(subs_.size() < 2);
  refreshHint();
}

}  // namespace morvado
