// Each kind of shop as the picker shows it (label, description, group, icon), and its search.
#pragma once

#include "features/inventory/data/business_type.h"

#include <QString>

#include <utility>
#include <vector>

namespace morvado {

struct BusinessTypeChoice {
  BusinessType type;
  QString label;
  QString description;
  QString group;
  QString icon;  // outlined Material icon name
};

// Every kind, in the fixed order.
const std::vector<BusinessTypeChoice>& businessTypeChoices();

// Kinds whose label, description or group contains the trimmed query, ignoring case.
std::vector<BusinessTypeChoice> filterBusinessTypes(const QString& query);

// Groups in the order their first kind comes; kinds keep their order inside.
std::vector<std::pair<QString, std::vector<BusinessTypeChoice>>> groupBusinessTypes(
    const std::vector<BusinessTypeChoice>& choices);

}  // namespace morvado
