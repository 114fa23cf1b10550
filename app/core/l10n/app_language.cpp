/*
 * Holds the code, label and locale of each language in one table and answers the lookups from it.
 */
#include "core/l10n/app_language.h"

namespace morvado {

namespace {

struct LanguageInfo {
  const char* code;
  const char* label;
  QLocale::Language language;
};

// Rows must follow the order of AppLanguage::Value, because infoOf uses the value as index: ta is
// 2 and takes the third row.
constexpr std::array<LanguageInfo, 4> kLanguages{{
    {"en", "English", QLocale::English},
    {"hi", "हिन्दी", QLocale::Hindi},
    {"ta", "தமிழ்", QLocale::Tamil},
    {"id", "Bahasa Indonesia", QLocale::Indonesian},
}};

const LanguageInfo& infoOf(AppLanguage language) { return kLanguages.at(static_cast<int>(language)); }

}  // namespace

QString AppLanguage::code() const { return QString::fromLatin1(infoOf(*this).code); }

// The labels hold Devanagari and Tamil letters, which fromLatin1 would garble; the codes are plain
// ASCII.
QString AppLanguage::label() const { return QString::fromUtf8(infoOf(*this).label); }

QLocale AppLanguage::locale() const { return QLocale(infoOf(*this).language, QLocale::AnyScript, QLocale::AnyTerritory); }

const std::array<AppLanguage, 4>& AppLanguage::values() {
  static const std::array<AppLanguage, 4> all{en, hi, ta, id};
  return all;
}

AppLanguage AppLanguage::fromCode(const std::optional<QString>& code) {
  if (!code) return en;
  for (AppLanguage language : values()) {
    if (language.code() == *code) return language;
  }
  return en;
}

QList<QLocale> AppLanguage::supportedLocales() {
  QList<QLocale> locales;
  for (AppLanguage language : values()) locales << language.locale();
  return locales;
}

}  // namespace morvado
