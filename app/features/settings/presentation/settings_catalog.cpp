/*
 * Holds two fixed tables, one of categories with their sections and one of search keywords for
 * each section, and answers lookups over them. The tables are joined by category number and
 * section key, so a section moved in one has to be moved in the other too. Lookups scan from the
 * top, and a search combines the keywords with titles fetched in the language passed in.
 */
#include "features/settings/presentation/settings_catalog.h"

#include "core/l10n/app_strings.h"

namespace morvado {

namespace s = settings_section;

const std::vector<SettingsCategoryEntry>& settingsCategories() {
  // Built on the first call and kept until the program ends, so pointers into it, such as those
  // settingsCategoryNumbered returns, stay good. Number and index part after staff: backup has
  // index 5 and number 6, About index 6 and number 7.
  static const std::vector<SettingsCategoryEntry> categories = {
      {0, QStringLiteral("business"), QStringLiteral("settings_tab_business"), QStringLiteral("storefront"),
       {s::branding, s::businessType, s::currency, s::appLanguage}},
      {1, QStringLiteral("billing"), QStringLiteral("settings_tab_billing"), QStringLiteral("point_of_sale"),
       {s::billingPrefs, s::billNumber, s::customers}},
      {2, QStringLiteral("receipts"), QStringLiteral("settings_tab_receipts"), QStringLiteral("print"),
       {s::printer, s::receiptOutput, s::receiptLayout}},
      {3, QStringLiteral("restaurant"), QStringLiteral("settings_tab_restaurant"), QStringLiteral("restaurant"),
       {s::tables, s::orderType, s::kot}},
      {4, QStringLiteral("staff"), QStringLiteral("settings_tab_staff"), QStringLiteral("groups"),
       {s::operations, s::registerRole, s::team}},
      {6, QStringLiteral("backup"), QStringLiteral("settings_tab_backup"), QStringLiteral("backup"),
       {s::ownerDashboard, s::backup}},
      {kAboutCategory, std::nullopt, QStringLiteral("settings_tab_about"), QStringLiteral("info"), {s::tour, s::updates}},
  };
  return categories;
}

const std::vector<SettingsSearchEntry>& settingsSearchTable() {
  // The number in each row must be that of the category listing the section, since choosing a hit
  // opens that category. Keywords are compared as written with a lower-cased query, so a capital
  // letter here would keep its word from matching.
  static const std::vector<SettingsSearchEntry> table = {
      {s::branding, QStringLiteral("shop name logo address gst tax id receipt footer phone"), 0},
      {s::businessType, QStringLiteral("industry category catalog sample"), 0},
      {s::currency, QStringLiteral("symbol rupee dollar money"), 0},
      {s::appLanguage, QStringLiteral("language hindi tamil english indonesia translate"), 0},
      {s::billingPrefs, QStringLiteral("checkout quick pay instant cash card upi payment f9 f12 direct print"), 1},
      {s::billNumber, QStringLiteral("invoice number daily reset series"), 1},
      {s::customers, QStringLiteral("customer loyalty points redeem phone credit"), 1},
      {s::printer, QStringLiteral("printer bluetooth usb thermal connect test print"), 2},
      {s::receiptOutput, QStringLiteral("receipt print pdf paper width auto cut copies"), 2},
      {s::receiptLayout, QStringLiteral("receipt layout logo font size category wise qr"), 2},
      {s::tables, QStringLiteral("table dining floor seats merge shift restaurant"), 3},
      {s::orderType, QStringLiteral("dine in takeaway delivery parcel"), 3},
      {s::kot, QStringLiteral("kot kitchen order ticket chef waiter phone qr web"), 3},
      {s::operations,
       QStringLiteral("staff pin login attendance salary shift cash expenses stock suppliers purchase gst returns"), 4},
      {s::registerRole, QStringLiteral("admin cashier role device"), 4},
      {s::team, QStringLiteral("team devices users access"), 4},
      {s::backup, QStringLiteral("backup restore cloud google drive sync export"), 6},
      {s::ownerDashboard, QStringLiteral("owner remote anywhere mobile website sales live outside"), 6},
      {s::updates, QStringLiteral("update version about install"), 7},
      {s::tour, QStringLiteral("tour guide help onboarding"), 7},
  };
  return table;
}

const SettingsCategoryEntry* settingsCategoryNumbered(int number) {
  // Compares numbers instead of indexing: 6 finds backup at index 5, and 5 finds nothing.
  for (const SettingsCategoryEntry& category : settingsCategories()) {
    if (category.number == number) return &category;
  }
  return nullptr;
}

std::optional<int> settingsCategoryForRoute(const QString& routeValue) {
  for (const SettingsCategoryEntry& category : settingsCategories()) {
    // The comparison is exact, case included. About's route is an empty optional, which equals no
    // string, so "about" gives no number.
    if (category.route == routeValue) return category.number;
  }
  return std::nullopt;
}

QString settingsText(AppLanguage language, const QString& key) { return AppStrings::t(language, key); }

QString settingsCategoryTitle(AppLanguage language, int number) {
  const SettingsCategoryEntry* category = settingsCategoryNumbered(number);
  // An unknown number gives an empty title, so callers can join the result into a text without a
  // check.
  return category ? settingsText(language, category->titleKey) : QString();
}

QStringList settingsSectionsShown(int category, bool compactWindow) {
  const SettingsCategoryEntry* entry = settingsCategoryNumbered(category);
  if (!entry) return {};
  // A copy, because the shared table must keep the tour for wider windows. In a compact window
  // About shrinks from tour and updates to updates alone.
  QStringList sections = entry->sections;
  if (compactWindow) sections.removeAll(s::tour);
  return sections;
}

std::vector<SettingsSearchHit> searchSettings(const QString& text, AppLanguage language) {
  const QString query = text.trimmed().toLower();
  std::vector<SettingsSearchHit> hits;
  if (query.isEmpty()) return hits;
  for (const SettingsSearchEntry& entry : settingsSearchTable()) {
    // The query has to occur as one unbroken piece: "logo address" is in the branding keywords,
    // "address logo" is not. Part of a word is enough, so "gst" finds both branding and
    // operations. A query found in a category's title brings up every section of that category.
    const bool matches = settingsText(language, entry.section).toLower().contains(query) ||
                         settingsText(language, entry.section + QStringLiteral("_sub")).toLower().contains(query) ||
                         entry.keywords.contains(query) ||
                         settingsCategoryTitle(language, entry.category).toLower().contains(query);
    if (matches) hits.push_back({entry.section, entry.category});
  }
  return hits;
}

}  // namespace morvado
