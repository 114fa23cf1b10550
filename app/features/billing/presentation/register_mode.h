// BillingMode: which working panel the register shows. The last one is kept
// by name in the preference "billing_mode"; a name of no mode reads as Grid.
#pragma once

#include "core/utils/preferences.h"
#include "core/utils/task.h"
#include "features/settings/data/stored_enum_names.h"

#include <QString>

#include <memory>

namespace morvado {

enum class BillingMode { dashboard, quickEntry, scanner };

inline constexpr EnumNames<BillingMode, 3> kBillingModeNames{{
    {BillingMode::dashboard, "dashboard"},
    {BillingMode::quickEntry, "quickEntry"},
    {BillingMode::scanner, "scanner"},
}};

inline const QString kBillingModeKey = QStringLiteral("billing_mode");

// "Grid", "Quick", "Scan".
QString billingModeButtonLabel(BillingMode mode);
// "GRID", "QUICK", "SCAN".
QString billingModeTag(BillingMode mode);

// None when nothing is stored.
Task<std::optional<BillingMode>> loadBillingMode(std::shared_ptr<Preferences> preferences);
// False when the preferences could not be written.
Task<bool> storeBillingMode(std::shared_ptr<Preferences> preferences, BillingMode mode);

}  // namespace morvado
