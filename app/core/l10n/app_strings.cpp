/*
 * Turns per-language tables of texts into a lookup by language and key. The constructor builds a
 * hash beside the ordered rows of a language; text() searches the hash of the chosen language and
 * then the English one, while table() hands out the rows in their original order. No method
 * changes tables_ after construction.
 */
#include "core/l10n/app_strings.h"

#include "core/l10n/app_strings_data.h"

namespace morvado {

AppStrings::AppStrings(std::map<AppLanguage::Value, Table> tables) {
  for (auto& [language, rows] : tables) {
    Indexed indexed;
    for (const auto& [key, text] : rows) indexed.byKey.insert(key, text);
    // Moved only after the loop has read them. A key that occurs twice keeps its last text in the
    // hash, though both rows stay here.
    indexed.rows = std::move(rows);
    tables_.emplace(language, std::move(indexed));
  }
}

const AppStrings& AppStrings::builtIn() {
  static const AppStrings strings = [] {
    std::map<AppLanguage::Value, Table> tables;
    for (AppLanguage language : AppLanguage::values()) {
      Table& table = tables[language];
      for (const TranslationRow& row : kTranslationRows) {
        table.emplace_back(QString::fromLatin1(row.key), QString::fromUtf8(row.texts.at(language)));
      }
    }
    return AppStrings(std::move(tables));
  }();
  return strings;
}

const AppStrings::Indexed* AppStrings::find(AppLanguage language) const {
  auto found = tables_.find(language);
  return found != tables_.end() ? &found->second : nullptr;
}

const AppStrings::Table* AppStrings::table(AppLanguage language) const {
  const Indexed* indexed = find(language);
  return indexed != nullptr ? &indexed->rows : nullptr;
}

QString AppStrings::text(AppLanguage language, const QString& key) const {
  const Indexed* english = find(AppLanguage::en);
  const Indexed* chosen = find(language);
  // With no English table either, both searches are skipped and the key comes back.
  if (chosen == nullptr) chosen = english;
  if (chosen != nullptr) {
    if (auto found = chosen->byKey.constFind(key); found != chosen->byKey.constEnd()) return *found;
  }
  if (english != nullptr) {
    if (auto found = english->byKey.constFind(key); found != english->byKey.constEnd()) return *found;
  }
  return key;
}

}  // namespace morvado
