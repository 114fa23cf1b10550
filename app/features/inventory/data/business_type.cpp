/*
 * Stores the shop's business type in the preferences as a text name and reads it back. Both
 * directions go through businessTypeName(), so reading and writing cannot drift apart. Reading
 * treats a failure as no type chosen, while a failed write throws.
 */
#include "features/inventory/data/business_type.h"

#include <stdexcept>

namespace morvado {

// These names are what is stored, so changing one would make earlier saved values unreadable.
QString businessTypeName(BusinessType type) {
  switch (type) {
    case BusinessType::restaurant: return QStringLiteral("restaurant");
    case BusinessType::bakery: return QStringLiteral("bakery");
    case BusinessType::crackers: return QStringLiteral("crackers");
    case BusinessType::retail: return QStringLiteral("retail");
    case BusinessType::vegetable: return QStringLiteral("vegetable");
    case BusinessType::nonVeg: return QStringLiteral("nonVeg");
    case BusinessType::textile: return QStringLiteral("textile");
    case BusinessType::stationery: return QStringLiteral("stationery");
    case BusinessType::fancy: return QStringLiteral("fancy");
    case BusinessType::florist: return QStringLiteral("florist");
    case BusinessType::mobile: return QStringLiteral("mobile");
    case BusinessType::electrical: return QStringLiteral("electrical");
    case BusinessType::tiles: return QStringLiteral("tiles");
    case BusinessType::showroom: return QStringLiteral("showroom");
    case BusinessType::jewellery: return QStringLiteral("jewellery");
    case BusinessType::pharmacy: return QStringLiteral("pharmacy");
    case BusinessType::service: return QStringLiteral("service");
  }
  // Reached only by a value outside the listed cases.
  return {};
}

// The match is exact: "nonVeg" is found, "nonveg" gives nullopt.
std::optional<BusinessType> businessTypeFromName(const QString& name) {
  for (BusinessType type : kAllBusinessTypes) {
    if (businessTypeName(type) == name) return type;
  }
  return std::nullopt;
}

Task<std::optional<BusinessType>> BusinessTypeService::get() const {
  // The local copy lives in the coroutine, so nothing reads the service object after the wait.
  auto preferences = preferences_;
  try {
    co_await preferences->load();
    co_return businessTypeFromName(preferences->getString(QString::fromLatin1(kKey)).value_or(QString()));
  } catch (...) {
    co_return std::nullopt;
  }
}

Task<void> BusinessTypeService::set(BusinessType type) const {
  auto preferences = preferences_;
  const bool stored = co_await preferences->setString(QString::fromLatin1(kKey), businessTypeName(type));
  // A refused write must not pass for a saved choice.
  if (!stored) throw std::runtime_error("The business type could not be saved.");
}

const Provider<std::shared_ptr<BusinessTypeService>> businessTypeServiceProvider{
    "businessTypeServiceProvider",
    [](Ref& ref) { return std::make_shared<BusinessTypeService>(ref.watch(preferencesProvider)); }};

}  // namespace morvado
