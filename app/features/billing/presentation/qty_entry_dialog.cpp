/*
 * Asks how much of an item to sell, by a tapped preset or a typed amount. Typed text goes through
 * baseQty(), which turns it into the item's sell unit; both the live total in refresh() and the
 * checks in submit() use that value. A tap or a passed check stores chosen_ and then accepts, in
 * that order, because showQtyEntryDialog() copies the answer as the dialog finishes. Cancelling
 * leaves chosen_ empty, so the caller gets none. Switching the entry unit rewrites the text but
 * keeps the quantity.
 */
#include "features/billing/presentation/qty_entry_dialog.h"

#include "core/l10n/currency_notifier.h"
#include "core/providers/core_providers.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/dialog_scroll_body.h"
#include "core/widgets/scan_burst_watch.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"
#include "domain/quantity.h"
#include "features/billing/data/billing_price_resolver.h"
#include "features/billing/presentation/quantity_limit.h"
#include "features/billing/presentation/register_message_colors.h"
#include "core/widgets/modal_dialog.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace morvado {

namespace {

// Three presets of 96 and two gaps of 4 make 296, which is 320 less the column's two margins of
// 12. Change one of these and the others need a look.
constexpr int kDialogWidth = 320;
constexpr int kPresetWidth = 96;
constexpr int kPresetsPerRow = 3;

// The label is passed with its length, so it need not end in a null character.
QString label(const SubUnit& sub) { return QString::fromUtf8(sub.label.data(), static_cast<int>(sub.label.size())); }

// 3 decimals, then the trailing zeros and a bare point dropped: 0.500 -> 0.5, 500.000 -> 500.
QString switchedText(double value) {
  QString text = QString::number(value, 'f', 3);
  // Safe for whole numbers because three decimals are always present: in "500.000" the match
  // starts at the point, so the zeros of 500 stay.
  text.remove(QRegularExpression(QStringLiteral("\\.?0+$")));
  return text;
}

}  // namespace

std::optional<double> baseQuantityOf(const QString& text, double factor) {
  QString cleaned = text.trimmed();
  cleaned.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  const double value = cleaned.toDouble(&ok);
  // Written as a negation so that NaN is refused too, along with zero and negative numbers. "1,5"
  // reads as 1.5, but "1,234.5" becomes "1.234.5" and gives none.
  if (!ok || !(value > 0)) return std::nullopt;
  // With a factor of 0.001, "500" gives 0.5 of the sell unit.
  return value * factor;
}

// Members are initialised in the order the class declares them: the unit is read from item_ after
// the parameter was moved into it, and the sub-units from unit_. Reordering those fields would
// read values not yet set.
QtyEntryDialog::QtyEntryDialog(ProviderContainer& container, Item item, std::vector<ItemPricePreset> presets,
                               double initialQty, QWidget* parent)
    : QDialog(parent),
      container_(container),
      item_(std::move(item)),
      unit_(sellUnitFromStorage(item_.sellUnit)),
      presets_(std::move(presets)),
      subs_(subUnitsFor(unit_)) {
  setObjectName(QStringLiteral("qtyEntryDialog"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(12, 16, 12, 16);
  outer->addWidget(new DialogScrollBody(body, this, kDialogWidth));

  auto* title = new QLabel(item_.name, body);
  title->setWordWrap(true);
  setTextStyle(title, TextStyle::titleLarge);
  title->setStyleSheet(QStringLiteral("font-weight: bold;"));
  column->addWidget(title);

  const CurrencyFormatter& money = container_.read(currencyFormatterProvider);
  if (!presets_.empty()) {
    auto* quickPick = new QLabel(QStringLiteral("Quick pick"), body);
    setInputLabel(quickPick);
    column->addWidget(quickPick);
    auto* grid = new QGridLayout;
    grid->setSpacing(4);
    for (std::size_t i = 0; i < presets_.size(); ++i) {
      const ItemPricePreset& preset = presets_[i];
      auto* button = new QPushButton(body);
      button->setObjectName(QStringLiteral("preset"));
      button->setFixedWidth(kPresetWidth);
      button->setAutoDefault(false);
      // The preset's price always carries the symbol, whatever the totals-only setting says.
      button->setText(formatQtyNatural(unit_, preset.quantity) + QLatin1Char('\n') +
                      formatCurrencyAmount(money.symbol, preset.price, {.isTotal = true, .totalOnly = money.totalOnly}));
      button->setStyleSheet(QStringLiteral("font-weight: bold; padding: 6px;"));
      setButtonKind(button, ButtonKind::outlined);
      // The preset is captured by value, so the handler does not depend on the loop's reference.
      // It is returned whole, with its own price, and does not pass through the checks in
      // submit().
      connect(button, &QPushButton::clicked, this, [this, preset] {
        chosen_ = PresetChosen{preset};
        accept();
      });
      // Filled row by row: the fifth preset, i = 4, lands in row 1, column 1, counted from zero.
      grid->addWidget(button, static_cast<int>(i) / kPresetsPerRow, static_cast<int>(i) % kPresetsPerRow);
      presetButtons_.push_back(button);
    }
    column->addLayout(grid);
    auto* orEnter = new QLabel(QStringLiteral("Or enter a quantity"), body);
    setInputLabel(orEnter);
    column->addWidget(orEnter);
  }

  price_ = new QLabel(body);
  price_->setObjectName(QStringLiteral("price"));
  column->addWidget(price_);

  fieldLabel_ = new QLabel(body);
  setInputLabel(fieldLabel_);
  column->addWidget(fieldLabel_);
  auto* entryRow = new QHBoxLayout;
  field_ = new QLineEdit(body);
  field_->setObjectName(QStringLiteral("quantity"));
  field_->setAlignment(Qt::AlignCenter);
  field_->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: bold;"));
  field_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  // Letters, signs and exponents cannot be typed. Empty text still matches, so Enter on an empty
  // field reaches submit() and shows the error there.
  field_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), field_));
  // Set before textChanged is connected: refresh() writes to the summary label, which does not
  // exist yet. The quantity is in the sell unit, and the entry starts on the first sub-unit.
  field_->setText(unit_.formatQty(initialQty));
  field_->selectAll();
  burst_ = new ScanBurstWatch(field_, container_.read(clockProvider));
  entryRow->addWidget(field_, 1);
  // A single unit leaves nothing to switch, so no toggles are made and toggles_ stays empty.
  if (subs_.size() >= 2) {
    // A button group is exclusive by default, so checking one unit unchecks the other.
    auto* group = new QButtonGroup(this);
    for (std::size_t i = 0; i < subs_.size(); ++i) {
      auto* toggle = new QPushButton(label(subs_[i]), body);
      toggle->setObjectName(QStringLiteral("unit_") + label(subs_[i]));
      toggle->setCheckable(true);
      toggle->setChecked(i == 0);
      toggle->setAutoDefault(false);
      setButtonKind(toggle, ButtonKind::outlined);
      group->addButton(toggle);
      connect(toggle, &QPushButton::clicked, this, [this, i] { switchSub(static_cast<int>(i)); });
      entryRow->addWidget(toggle);
      toggles_.push_back(toggle);
    }
  }
  column->addLayout(entryRow);
  error_ = new QLabel(body);
  error_->setObjectName(QStringLiteral("error"));
  error_->setStyleSheet(registerTextColour(kRegisterRed));
  error_->setWordWrap(true);
  error_->hide();
  column->addWidget(error_);
  // An error belongs to the text it was shown for, so any edit hides it. Code that sets the text
  // and wants an error visible must show it afterwards.
  connect(field_, &QLineEdit::textChanged, this, [this] {
    error_->hide();
    refresh();
  });
  connect(field_, &QLineEdit::returnPressed, this, &QtyEntryDialog::submit);

  summary_ = new QLabel(body);
  summary_->setObjectName(QStringLiteral("summary"));
  summary_->setAlignment(Qt::AlignCenter);
  column->addWidget(summary_);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), body);
  cancel->setObjectName(QStringLiteral("cancel"));
  setButtonKind(cancel, ButtonKind::text);
  auto* add = new QPushButton(QStringLiteral("Add"), body);
  add->setObjectName(QStringLiteral("add"));
  setButtonKind(add, ButtonKind::filled);
  // With auto-default off here, on the presets and on the toggles, Enter in the field does not
  // also click a button; it reaches submit() through returnPressed alone.
  cancel->setAutoDefault(false);
  add->setAutoDefault(false);
  buttons->addWidget(cancel);
  buttons->addWidget(add);
  column->addLayout(buttons);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(add, &QPushButton::clicked, this, &QtyEntryDialog::submit);

  // Both subscriptions are members, so they last as long as the dialog, and a new currency format
  // or price shows while it is open.
  formatter_ = container_.listen(currencyFormatterProvider, [this](const CurrencyFormatter&) { refresh(); });
  resolver_ = container_.listen(billingPriceResolverProvider, [this](const BillingPriceResolver&) { refresh(); });
  refresh();
  // With presets the cashier usually taps one; the field waits for a tap.
  if (presets_.empty()) field_->setFocus();
}

std::optional<double> QtyEntryDialog::baseQty() const { return baseQuantityOf(field_->text(), subs_[sub_].factor); }

void QtyEntryDialog::submit() {
  // Asked before the text is parsed, because a scanned code made of digits would pass as a number.
  if (burst_->enterEndedScan()) {
    // A scan while the dialog waits is the next item's code, not this one's quantity.
    field_->clear();
    // Comes after clear(), whose textChanged would hide the message again.
    showError(QStringLiteral("That was a scanned code, not a quantity: type the quantity"));
    return;
  }
  const std::optional<double> quantity = baseQty();
  if (!quantity) {
    showError(QStringLiteral("Enter a valid ") + label(subs_[sub_]) + QStringLiteral(" amount"));
    return;
  }
  // The limit is checked on the converted quantity, so the message names the first sub-unit even
  // when another one was typed.
  if (const std::optional<QString> fault = quantityLimitFault(*quantity, label(subs_.front()))) {
    showError(*fault);
    return;
  }
  // The register keeps thousandths of the item's unit; a finer weight would be refused at pay.
  if (!Quantity::hasAtMostThreeDecimals(*quantity)) {
    // With a factor of 0.001, typing 0.5 gives 0.0005, which is finer than a thousandth, while
    // typing 1 gives 0.001, which is not.
    showError(QStringLiteral("Enter the quantity to the thousandth of a ") + label(subs_.front()));
    return;
  }
  chosen_ = QtyEntered{*quantity};
  accept();
}

void QtyEntryDialog::showError(const QString& text) {
  error_->setText(text);
  error_->show();
}

// The index must be one of the toggles, so this is only for items with at least two sub-units.
void QtyEntryDialog::switchSub(int index) {
  // Read before sub_ changes, while the text still means the old unit. From 0.5 at factor 1, a
  // switch to factor 0.001 writes "500".
  const std::optional<double> quantity = baseQty();
  sub_ = index;
  toggles_[static_cast<std::size_t>(index)]->setChecked(true);
  // Setting the text below hides the error through textChanged, so its state is kept and put back.
  // isHidden() is used because isVisible() is also false while the dialog itself is not on screen.
  const bool errorShown = !error_->isHidden();
  // Text that is no valid quantity is left as typed and is then read in the new unit.
  if (quantity) field_->setText(switchedText(*quantity / subs_[sub_].factor));
  error_->setVisible(errorShown);
  // Needed even after setText(): with the text unchanged no signal comes, yet the field's label
  // and the summary depend on the unit.
  refresh();
}

void QtyEntryDialog::refresh() {
  const CurrencyFormatter& money = container_.read(currencyFormatterProvider);
  const double price = container_.read(billingPriceResolverProvider)(item_);
  price_->setText(QStringLiteral("Price: ") + money.format(price) + QStringLiteral(" / ") +
                  QString::fromUtf8(unit_.shortLabel.data(), static_cast<int>(unit_.shortLabel.size())));
  fieldLabel_->setText(QStringLiteral("Quantity (") + label(subs_[sub_]) + QLatin1Char(')'));
  // Unreadable text counts as 0 here, so the total shows zero while typing; submit() is what
  // reports it.
  const double quantity = baseQty().value_or(0);
  // In a sub-unit the summary also repeats the converted quantity: 500 at factor 0.001 and a price
  // of 120 shows 0.5 of the sell unit and a total of 60.
  summary_->setText(quantity > 0 && subs_[sub_].factor != 1
                        ? formatQtyNatural(unit_, quantity) + QStringLiteral(" • ") + money.format(price * quantity)
                        : QStringLiteral("Line total: ") + money.format(price * quantity));
  summary_->setStyleSheet(QStringLiteral("font-weight: bold; color: %1;").arg(AppTheme::primaryOf(this).name()));
}

QString QtyEntryDialog::errorText() const { return error_->isHidden() ? QString() : error_->text(); }
QString QtyEntryDialog::summaryText() const { return summary_->text(); }
QString QtyEntryDialog::priceText() const { return price_->text(); }
QString QtyEntryDialog::fieldLabelText() const { return fieldLabel_->text(); }

Task<std::optional<QtyEntryResult>> showQtyEntryDialog(QWidget* context, ProviderContainer& container, Item item,
                                                       std::optional<double> initialQty,
                                                       std::vector<ItemPricePreset> presets) {
  // Without a starting quantity the field begins at 1.
  QPointer<QtyEntryDialog> dialog =
      new QtyEntryDialog(container, std::move(item), std::move(presets), initialQty.value_or(1), context);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // Read the answer as the dialog finishes: it is deleted right after.
  auto chosen = std::make_shared<std::optional<QtyEntryResult>>();
  // The answer sits in shared storage because the dialog is gone when the coroutine resumes. If
  // the dialog is destroyed without finishing, the storage stays empty and the result is none, as
  // on cancel.
  QObject::connect(dialog, &QDialog::finished, dialog, [chosen, raw = dialog.data()] { *chosen = raw->chosen(); });
  co_await awaitDialog(dialog.data());
  co_return *chosen;
}

Task<std::optional<double>> showWeightEntryDialog(QWidget* context, ProviderContainer& container, Item item,
                                                  double quantity) {
  // No presets are passed, so the field has the focus at once and a typed quantity is the only
  // answer besides none.
  const std::optional<QtyEntryResult> chosen = co_await showQtyEntryDialog(context, container, std::move(item), quantity);
  if (!chosen) co_return std::nullopt;
  if (const auto* entered = std::get_if<QtyEntered>(&*chosen)) co_return entered->quantity;
  co_return std::nullopt;
}

// A sample dialog with fixed data. Its presets carry their own prices: 5 costs 580 when tapped,
// while typing 5 at the item's price of 120 would come to 600.
const ShotRegistration kWeightDialogShot{"weight-dialog", [](ProviderContainer& container) -> QWidget* {
  Item rice{.id = 0, .name = QStringLiteral("Basmati Rice"), .price = 120};
  rice.sellUnit = QStringLiteral("KGS");
  std::vector<ItemPricePreset> presets;
  for (const auto& [quantity, price] : {std::pair{0.5, 62.0}, std::pair{1.0, 120.0}, std::pair{5.0, 580.0}}) {
    ItemPricePreset preset;
    preset.quantity = quantity;
    preset.price = price;
    presets.push_back(preset);
  }
  return new QtyEntryDialog(container, rice, presets, 1);
}};

}  // namespace morvado
