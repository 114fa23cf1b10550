/*
 * Builds the settings row for choosing the app language and stores the user's choice. The
 * constructor fills the combo box from the list of languages and selects the one the provider
 * holds. A pick goes through the combo box handler to choose(), which waits for the notifier
 * before it shows a message.
 */
#include "features/settings/presentation/app_language_section.h"

#include "core/l10n/app_language_notifier.h"
#include "core/l10n/app_strings.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/settings_tiles.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace morvado {

AppLanguageSection::AppLanguageSection(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
  const AppLanguage current = container_.read(appLanguageProvider);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(new MaterialIcon(QStringLiteral("translate"), 24, IconStyle::outlined, this));
  auto* texts = new QVBoxLayout;
  texts->addWidget(sectionHeading(AppStrings::t(current, QStringLiteral("app_language")), this));
  texts->addWidget(sectionNote(AppStrings::t(current, QStringLiteral("app_language_hint")), this));
  row->addLayout(texts, 1);
  box_ = new QComboBox(this);
  box_->setFixedSize(200, 40);
  for (const AppLanguage language : AppLanguage::values()) box_->addItem(language.label(), static_cast<int>(language));
  // Found by the stored enum number, so the selection doesn't depend on the order of the items.
  box_->setCurrentIndex(box_->findData(static_cast<int>(current)));
  row->addWidget(box_);
  connect(box_, &QComboBox::activated, this, [this](int index) {
    const AppLanguage chosen = static_cast<AppLanguage::Value>(box_->itemData(index).toInt());
    // QComboBox also emits activated when the current entry is picked again; without this
    // comparison that would store and announce an unchanged language.
    if (chosen != container_.read(appLanguageProvider)) spawn(choose(QPointer(this), &container_, chosen));
  });
}

Task<void> AppLanguageSection::choose(QPointer<AppLanguageSection> self, ProviderContainer* container, AppLanguage language) {
  co_await container->notifier(appLanguageProvider)->setLanguage(language);
  // The section can be destroyed during the wait, so only the message depends on it. The text uses
  // the language just chosen.
  if (self) {
    showAppSnackBar(AppStrings::t(language, QStringLiteral("app_language")) + QStringLiteral(": ") + language.label(),
                    kSnackBarGreen, std::chrono::seconds(2));
  }
}

}  // namespace morvado
