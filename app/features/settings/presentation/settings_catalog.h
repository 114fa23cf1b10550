// The hub's table of contents: its categories in the order shown, the sections
// of each, and the search over them. Titles and sub-texts are text keys
// (AppStrings); the keywords are English and lower case in every language.
//
//   for (const SettingsSearchHit& hit : searchSettings("printer", language)) ...
#pragma once

#include "core/l10n/app_language.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace morvado {

struct SettingsCategoryEntry {
  int number;                    // the identifier; the numbers are not positions (5 is unused)
  std::optional<QString> route;  // "/settings?category=…", none for About
  QString titleKey;
  QString icon;
  QStringList sections;  // section keys in order
};

struct SettingsSearchEntry {
  QString section;
  QString keywords;
  int category;
};

struct SettingsSearchHit {
  QString section;
  int category;
};

namespace settings_section {
inline const QString branding = QStringLiteral("sec_branding");
inline const QString businessType = QStringLiteral("sec_business_type");
inline const QString currency = QStringLiteral("sec_currency");
inline const QString appLanguage = QStringLiteral("sec_app_language");
inline const QString billingPrefs = QStringLiteral("sec_billing_prefs");
inline const QString billNumber = QStringLiteral("sec_bill_number");
inline const QString customers = QStringLiteral("sec_customers");
inline const QString printer = QStringLiteral("sec_printer");
inline const QString receiptOutput = QStringLiteral("sec_receipt_output");
inline const QString receiptLayout = QStringLiteral("sec_receipt_layout");
inline const QString tables = QStringLiteral("sec_tables");
inline const QString orderType = QStringLiteral("sec_order_type");
inline const QString kot = QStringLiteral("sec_kot");
inline const QString operations = QStringLiteral("sec_operations");
inline const QString registerRole = QStringLiteral("sec_register_role");
inline const QString team = QStringLiteral("sec_team");
inline const QString ownerDashboard = QStringLiteral("sec_owner_dash");
inline const QString backup = QStringLiteral("sec_backup");
inline const QString tour = QStringLiteral("sec_tour");
inline const QString updates = QStringLiteral("sec_updates");
// Not a section of its own: the bill archive block at the foot of the billing preferences.
inline const QString billArchive = QStringLiteral("bill_archive");
}  // namespace settings_section

inline constexpr int kAboutCategory = 7;

const std::vector<SettingsCategoryEntry>& settingsCategories();
const std::vector<SettingsSearchEntry>& settingsSearchTable();

// None when no category has that number or route value.
const SettingsCategoryEntry* settingsCategoryNumbered(int number);
std::optional<int> settingsCategoryForRoute(const QString& routeValue);

QString settingsText(AppLanguage language, const QString& key);
QString settingsCategoryTitle(AppLanguage language, int number);
// The sections shown, by the window: the tour needs the sidebar it walks.
QStringList settingsSectionsShown(int category, bool compactWindow);

// Matches in table order; an empty or blank query matches nothing.
std::vector<SettingsSearchHit> searchSettings(const QString& text, AppLanguage language);

}  // namespace morvado
