// The kinds of shop the register can be set up for; each has its own sample
// catalogue. Stored by name under the preference `business_type_v1`.
#pragma once

#include "core/providers/core_providers.h"
#include "core/utils/preferences.h"
#include "core/utils/task.h"

#include <QString>

#include <array>
#include <memory>
#include <optional>

namespace morvado {

enum class BusinessType {
  restaurant,
  bakery,
  crackers,
  retail,
  vegetable,
  nonVeg,
  textile,
  stationery,
  fancy,
  florist,
  mobile,
  electrical,
  tiles,
  showroom,
  jewellery,
  pharmacy,
  service,
};

inline constexpr std::array kAllBusinessTypes{
    BusinessType::restaurant, BusinessType::bakery,    BusinessType::crackers,   BusinessType::retail,
    BusinessType::vegetable,  BusinessType::nonVeg,    BusinessType::textile,    BusinessType::stationery,
    BusinessType::fancy,      BusinessType::florist,   BusinessType::mobile,     BusinessType::electrical,
    BusinessType::tiles,      BusinessType::showroom,  BusinessType::jewellery,  BusinessType::pharmacy,
    BusinessType::service,
};

QString businessTypeName(BusinessType type);
// Exact names only; anything else is no kind.
std::optional<BusinessType> businessTypeFromName(const QString& name);

class BusinessTypeService {
 public:
  static constexpr const char* kKey = "business_type_v1";

  explicit BusinessTypeService(std::shared_ptr<Preferences> preferences) : preferences_(std::move(preferences)) {}

  // None when nothing usable is stored or the store cannot be read.
  Task<std::optional<BusinessType>> get() const;
  // A failure to store reaches the caller.
  Task<void> set(BusinessType type) const;

 private:
  std::shared_ptr<Preferences> preferences_;
};

extern const Provider<std::shared_ptr<BusinessTypeService>> businessTypeServiceProvider;

}  // namespace morvado
