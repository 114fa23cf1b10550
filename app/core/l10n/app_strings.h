// AppStrings: the texts of the navigation, the settings and a few shared
// labels in every interface language. Other texts are written in English
// where they are used.
//
//   label->setText(AppStrings::t(container.read(appLanguageProvider), "todays_sales"));
//
// A language without the key falls back to English, a key unknown even in
// English shows as the key itself; t() never fails. A settings section's
// subtitle stands under the section key plus "_sub" ("sec_tour_sub").
#pragma once

#include "core/l10n/app_language.h"

#include <QHash>
#include <QString>

#include <map>
#include <utility>
#include <vector>

namespace morvado {

class AppStrings {
 public:
  // Key to text, in table order.
  using Table = std::vector<std::pair<QString, QString>>;

  explicit AppStrings(std::map<AppLanguage::Value, Table> tables);

  // The built-in table of the register.
  static const AppStrings& builtIn();
  static QString t(AppLanguage language, const QString& key) { return builtIn().text(language, key); }

  QString text(AppLanguage language, const QString& key) const;
  // The table of one language; nullptr when it has none.
  const Table* table(AppLanguage language) const;

 private:
  struct Indexed {
    Table rows;
    QHash<QString, QString> byKey;
  };
  const Indexed* find(AppLanguage language) const;

  std::map<AppLanguage::Value, Indexed> tables_;
};

}  // namespace morvado
