/*
 * Holds the fixed table of shop kinds that the picker shows, and the two steps that turn it into
 * what is on screen. Filtering copies the matching rows out of the table, and grouping splits any
 * such list into headed sections. Neither step sorts, so the order of the table's rows decides the
 * order of both the sections and the kinds inside them.
 */
#include "features/inventory/data/business_type_choices.h"

namespace morvado {

namespace {

// Sections are formed by comparing this text, so kinds meant to stand together share one constant.
// The table copies these strings when it is first built, which has to happen after they are
// initialised.
const QString kFood = QStringLiteral("Food & dining");
const QString kRetail = QStringLiteral("Retail shops");
const QString kFashion = QStringLiteral("Fashion & jewellery");
const QString kHardware = QStringLiteral("Hardware & showrooms");

}  // namespace

const std::vector<BusinessTypeChoice>& businessTypeChoices() {
  static const std::vector<BusinessTypeChoice> choices{
      {BusinessType::restaurant, "Restaurant / Café", "Meals, drinks, snacks — sample café menu", kFood, "restaurant"},
      {BusinessType::bakery, "Bakery", "Bread, cakes, puffs — bakery counter catalog", kFood, "cake"},
      {BusinessType::crackers, "Crackers / Fireworks", "Sparklers, rockets, gift boxes — Diwali shop catalog", kRetail,
       "celebration"},
      {BusinessType::retail, "Retail / Grocery", "Beverages, dairy, household — grocery sample catalog", kRetail,
       "storefront"},
      {BusinessType::vegetable, "Vegetable shop", "Tomato, onion, greens — billed by kg", kRetail, "eco"},
      {BusinessType::nonVeg, "Non-veg / Meat shop", "Chicken, mutton, seafood — weight billing", kRetail, "set_meal"},
      {BusinessType::textile, "Textile / Cloth", "Fabric per metre, sarees, readymade", kFashion, "checkroom"},
      {BusinessType::stationery, "Stationery", "Pens, notebooks, office supplies", kRetail, "edit"},
      {BusinessType::fancy, "Fancy / Gift store", "Gifts, decor, party items", kRetail, "card_giftcard"},
      {BusinessType::florist, "Flower shop", "Bouquets, garlands, potted plants", kRetail, "local_florist"},
      {BusinessType::mobile, "Mobile shop", "Phones and accessories", kHardware, "smartphone"},
      {BusinessType::electrical, "Electrical shop", "Wires, switches, lights, fans", kHardware, "electrical_services"},
      {BusinessType::tiles, "Tiles & ceramics", "Floor/wall tiles and adhesives", kHardware, "grid_view"},
      {BusinessType::showroom, "Showroom", "Furniture and display appliances", kHardware, "chair"},
      {BusinessType::jewellery, "Jewellery", "Gold, silver, fashion jewellery samples", kFashion, "diamond"},
      {BusinessType::pharmacy, "Pharmacy / Medical", "OTC medicines and care products", QStringLiteral("Health"),
       "local_pharmacy"},
      {BusinessType::service, "Service business", "Service charges, AMC, labour line items",
       QStringLiteral("Services"), "handyman"},
  };
  return choices;
}

// An empty or blank query returns the whole table. The icon name is not searched: " CAKE " becomes
// "cake" and finds the bakery through "cakes" in its description, while "diamond" finds nothing.
std::vector<BusinessTypeChoice> filterBusinessTypes(const QString& query) {
  const QString needle = query.trimmed().toLower();
  std::vector<BusinessTypeChoice> matches;
  for (const auto& choice : businessTypeChoices()) {
    if (needle.isEmpty() || choice.label.toLower().contains(needle) || choice.description.toLower().contains(needle) ||
        choice.group.toLower().contains(needle)) {
      matches.push_back(choice);
    }
  }
  return matches;
}

// A kind joins its section even when others stand between: stationery follows textile in the
// table, yet goes under "Retail shops", which crackers opened earlier. An empty list gives no
// sections.
std::vector<std::pair<QString, std::vector<BusinessTypeChoice>>> groupBusinessTypes(
    const std::vector<BusinessTypeChoice>& choices) {
  std::vector<std::pair<QString, std::vector<BusinessTypeChoice>>> groups;
  for (const auto& choice : choices) {
    auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == choice.group; });
    if (group == groups.end()) {
      groups.push_back({choice.group, {}});
      // The push may move the vector's storage, so the iterator is taken afresh before it is used
      // below.
      group = std::prev(groups.end());
    }
    group->second.push_back(choice);
  }
  return groups;
}

}  // namespace morvado
