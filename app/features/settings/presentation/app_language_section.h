// "App language": the language of the settings, navigation and common labels.
#pragma once

#include "core/providers/provider_container.h"
#include "core/l10n/app_language.h"
#include "core/utils/task.h"

#include <QPointer>
#include <QWidget>

class QComboBox;

namespace morvado {

class AppLanguageSection : public QWidget {
  Q_OBJECT

 public:
  explicit AppLanguageSection(ProviderContainer& container, QWidget* parent = nullptr);

  QComboBox* languageBox() const { return box_; }

 private:
  static Task<void> choose(QPointer<AppLanguageSection> self, ProviderContainer* container, AppLanguage language);

  ProviderContainer& container_;
  QComboBox* box_;
};

}  // namespace morvado
