/*
 * Two option tiles choose between bill numbers that restart daily and numbers that run on. The
 * click handlers set no mark themselves: they pass the mode to the notifier of
 * billNumberModeProvider. The listener then calls refresh(), which reads the provider again and
 * marks the tile that matches, so the marks follow the provider however the mode was changed.
 */
#include "features/billing/presentation/bill_number_section.h"

#include "core/l10n/app_language_notifier.h"
#include "core/l10n/app_strings.h"
#include "core/utils/subscription.h"
#include "features/billing/data/bill_number_mode_notifier.h"
#include "core/widgets/settings_tiles.h"

#include <QVBoxLayout>

namespace morvado {

BillNumberSection::BillNumberSection(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
  const AppLanguage language = container_.read(appLanguageProvider);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  column->addWidget(sectionHeading(AppStrings::t(language, QStringLiteral("bill_number")), this));
  daily_ = new OptionTile(QString(), AppStrings::t(language, QStringLiteral("bill_number_daily")),
                          QStringLiteral("Starts at 1 each calendar day (e.g. #1, #2 … #N)."), this);
  continuous_ = new OptionTile(QString(), AppStrings::t(language, QStringLiteral("bill_number_continuous")),
                               QStringLiteral("Never resets — numbers increase across all days."), this);
  column->addWidget(daily_);
  column->addWidget(continuous_);
  connect(daily_, &OptionTile::clicked, this,
          [this] { spawn(container_.notifier(billNumberModeProvider)->setMode(BillNumberMode::daily)); });
  connect(continuous_, &OptionTile::clicked, this,
          [this] { spawn(container_.notifier(billNumberModeProvider)->setMode(BillNumberMode::continuous)); });
  // Gives the tiles their first marks, since the listener below is there for later changes. Both
  // tiles must exist by now, because refresh() uses them unchecked.
  refresh();
  // The callback captures `this`, so the subscription must not outlast the widget.
  keepUntilDestroyed(this, container_.listen(billNumberModeProvider, [this](BillNumberMode) { refresh(); }));
}

void BillNumberSection::refresh() {
  const BillNumberMode mode = container_.read(billNumberModeProvider);
  daily_->setMarked(mode == BillNumberMode::daily);
  continuous_->setMarked(mode == BillNumberMode::continuous);
}

}  // namespace morvado
