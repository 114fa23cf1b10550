/*
 * Lets the user choose the currency symbol, go back to the system default, and limit the symbol to
 * totals. Each control only passes the wish to its notifier. Three listeners, one for each stored
 * value, lead to the same refresh(), which reads everything again and updates the texts, the
 * selection and the visibility of the reset button.
 */
#include "features/settings/presentation/currency_section.h"

#include "core/l10n/app_language_notifier.h"
#include "core/l10n/app_strings.h"
#include "core/l10n/currency_notifier.h"
#include "core/utils/currency.h"
#include "core/utils/subscription.h"
#include "core/widgets/card.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/theme_roles.h"
#include "core/widgets/settings_tiles.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace morvado {

CurrencySection::CurrencySection(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
  const AppLanguage language = container_.read(appLanguageProvider);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  auto* row = new QHBoxLayout;
  row->addWidget(new MaterialIcon(QStringLiteral("currency_exchange"), 24, IconStyle::outlined, this));
  auto* texts = new QVBoxLayout;
  texts->addWidget(sectionHeading(AppStrings::t(language, QStringLiteral("active_currency")), this));
  // Left empty until refresh() knows whether the currency follows the system or was set by hand.
  source_ = sectionNote(QString(), this);
  texts->addWidget(source_);
  row->addLayout(texts, 1);
  box_ = new QComboBox(this);
  box_->setFixedHeight(40);
  box_->setMinimumWidth(168);
  // The item shows symbol and name, but its data is the symbol alone; both the lookup in refresh()
  // and the value that gets stored rely on that.
  for (const auto& [symbol, label] : supportedCurrencies()) box_->addItem(symbol + QStringLiteral("  —  ") + label, symbol);
  // As wide as its longest currency, so that none is cut when chosen.
  box_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  row->addWidget(box_);
  column->addLayout(row);
  // The activated signal comes only from the user's own choice, so a selection set by refresh()
  // isn't stored as a manual one.
  connect(box_, &QComboBox::activated, this, [this](int index) {
    spawn(container_.notifier(currencyProvider)->setCurrency(box_->itemData(index).toString()));
  });
  systemDefault_ = new QPushButton(QStringLiteral("Use system default"), this);
  setButtonKind(systemDefault_, ButtonKind::text);
  column->addWidget(systemDefault_, 0, Qt::AlignLeft);
  connect(systemDefault_, &QPushButton::clicked, this,
          [this] { spawn(container_.notifier(currencyProvider)->resetToSystemDefault()); });
  column->addWidget(new Divider(this));
  totalOnly_ = new SwitchTile(QString(), AppStrings::t(language, QStringLiteral("currency_symbol_on_total_only")), QString(), this);
  column->addWidget(totalOnly_);
  connect(totalOnly_, &SwitchTile::toggled, this,
          [this](bool on) { spawn(container_.notifier(currencySymbolTotalOnlyProvider)->setEnabled(on)); });
  // Run once before listening, because the note, selection and subtitle have no content of their
  // own until then.
  refresh();
  keepUntilDestroyed(this, container_.listen(currencyProvider, [this](const QString&) { refresh(); }));
  keepUntilDestroyed(this, container_.listen(currencyUsesSystemDefaultProvider, [this](bool) { refresh(); }));
  keepUntilDestroyed(this, container_.listen(currencySymbolTotalOnlyProvider, [this](bool) { refresh(); }));
}

// Safe to call after any of the three changes and in any order, since it takes every value from
// the container and keeps nothing between calls.
void CurrencySection::refresh() {
  const AppLanguage language = container_.read(appLanguageProvider);
  const bool followsSystem = container_.read(currencyUsesSystemDefaultProvider);
  source_->setText(AppStrings::t(language, followsSystem ? QStringLiteral("currency_system_default")
                                                         : QStringLiteral("currency_manual")));
  const QString symbol = container_.read(currencyProvider);
  // A stored symbol that isn't in the list is shown as "$". Only the display falls back; the
  // stored value stays as it is.
  const int index = box_->findData(isSupportedCurrency(symbol) ? symbol : QStringLiteral("$"));
  // Silences the box's signals until the method returns, so the update can't set off anything
  // connected to it.
  const QSignalBlocker quiet(box_);
  box_->setCurrentIndex(index);
  // The reset button is offered only after a manual choice; while the system default applies there
  // is nothing to undo.
  systemDefault_->setVisible(!followsSystem);
  const bool totalOnly = container_.read(currencySymbolTotalOnlyProvider);
  totalOnly_->setChecked(totalOnly);
  totalOnly_->setSubtitle(AppStrings::t(language, totalOnly ? QStringLiteral("currency_symbol_on_total_only_on")
                                                            : QStringLiteral("currency_symbol_on_total_only_off")));
}

}  // namespace morvado
