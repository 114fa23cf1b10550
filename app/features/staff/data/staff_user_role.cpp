/*
 * Turns staff roles and salary types into their stored texts and screen labels, and stored texts
 * back into values. Both directions read the same constant tables, so a text from storageOf()
 * reads back as the same value. Unknown input does not fail but falls to a fixed default.
 */
#include "features/staff/data/staff_user_role.h"

namespace morvado {

namespace {

struct StaffRoleTexts {
  StaffUserRole role;
  const char* storage;
  const char* label;
};

constexpr StaffRoleTexts kStaffRoleTexts[] = {
    {StaffUserRole::owner, "owner", "Owner"},
    {StaffUserRole::admin, "admin", "Admin"},
    {StaffUserRole::cashier, "cashier", "Cashier"},
};

struct SalaryTypeTexts {
  SalaryType type;
  const char* storage;
  const char* label;
  const char* suffix;
};

constexpr SalaryTypeTexts kSalaryTypeTexts[] = {
    {SalaryType::monthly, "monthly", "Monthly salary", "/month"},
    {SalaryType::daily, "daily", "Daily wage", "/day"},
};

const StaffRoleTexts& textsOf(StaffUserRole role) {
  for (const StaffRoleTexts& texts : kStaffRoleTexts) {
    if (texts.role == role) return texts;
  }
  // Index 2 is the cashier row, so this fallback depends on the order of the table.
  return kStaffRoleTexts[2];
}

const SalaryTypeTexts& textsOf(SalaryType type) {
  for (const SalaryTypeTexts& texts : kSalaryTypeTexts) {
    if (texts.type == type) return texts;
  }
  // Row 0 is monthly, the same default that salaryTypeFromStorage() gives.
  return kSalaryTypeTexts[0];
}

}  // namespace

QString storageOf(StaffUserRole role) { return QString::fromLatin1(textsOf(role).storage); }
QString labelOf(StaffUserRole role) { return QString::fromLatin1(textsOf(role).label); }

StaffUserRole staffUserRoleFromStorage(const QString& stored) {
  for (const StaffRoleTexts& texts : kStaffRoleTexts) {
    if (stored == QLatin1String(texts.storage)) return texts.role;
  }
  // Read one way only: storageOf() gives "admin" for the result, not this text.
  if (stored == QLatin1String("manager")) return StaffUserRole::admin;
  return StaffUserRole::cashier;
}

QString storageOf(SalaryType type) { return QString::fromLatin1(textsOf(type).storage); }
QString labelOf(SalaryType type) { return QString::fromLatin1(textsOf(type).label); }
QString suffixOf(SalaryType type) { return QString::fromLatin1(textsOf(type).suffix); }

SalaryType salaryTypeFromStorage(const QString& stored) {
  for (const SalaryTypeTexts& texts : kSalaryTypeTexts) {
    if (stored == QLatin1String(texts.storage)) return texts.type;
  }
  return SalaryType::monthly;
}

}  // namespace morvado
