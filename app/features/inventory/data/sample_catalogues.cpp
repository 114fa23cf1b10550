/*
 * Reads the app's bundled catalogue data on the first call of either public function and keeps the
 * parsed result for the rest of the run. catalogues() parses the JSON, menuOf() and catalogueOf()
 * turn its two row layouts into the same SeedCategorySpec lists, and the public functions return
 * references into that one shared, constant result.
 */
#include "features/inventory/data/sample_catalogues.h"

#include <QFile>

#include <nlohmann/json.hpp>

#include <map>
#include <stdexcept>

namespace morvado {

namespace {

struct Catalogues {
  std::vector<SeedCategorySpec> menu;
  std::map<BusinessType, std::vector<SeedCategorySpec>> byKind;
};

QString text(const nlohmann::json& value) { return QString::fromStdString(value.get<std::string>()); }

// Menu rows are [code, name, price, stock] under a category tax; catalogue rows
// [name, code, price, tax, stock, unit].
std::vector<SeedCategorySpec> menuOf(const nlohmann::json& categories) {
  std::vector<SeedCategorySpec> menu;
  for (const auto& category : categories) {
    SeedCategorySpec spec{text(category.at("category")), {}};
    for (const auto& row : category.at("items")) {
      // The row's first two values swap places, since SeedItemSpec takes the name before the code,
      // and each item gets the one tax of its category.
      spec.items.push_back({text(row.at(1)), text(row.at(0)), row.at(2).get<double>(), category.at("tax").get<double>(),
                            row.at(3).get<double>(), QStringLiteral("NOS")});
    }
    menu.push_back(std::move(spec));
  }
  return menu;
}

std::vector<SeedCategorySpec> catalogueOf(const nlohmann::json& categories) {
  std::vector<SeedCategorySpec> catalogue;
  for (const auto& category : categories) {
    SeedCategorySpec spec{text(category.at("category")), {}};
    for (const auto& row : category.at("items")) {
      spec.items.push_back({text(row.at(0)), text(row.at(1)), row.at(2).get<double>(), row.at(3).get<double>(),
                            row.at(4).get<double>(), text(row.at(5))});
    }
    catalogue.push_back(std::move(spec));
  }
  return catalogue;
}

// The file ships inside the app: a missing or broken one is a build fault.
const Catalogues& catalogues() {
  // A static local is initialised once, even when threads arrive together; if the lambda throws,
  // the next call tries again.
  static const Catalogues loaded = [] {
    QFile file(QStringLiteral(":/assets/catalogues/sample_catalogues.json"));
    if (!file.open(QIODevice::ReadOnly)) throw std::logic_error("The sample catalogues are missing from the app");
    const nlohmann::json data = nlohmann::json::parse(file.readAll().toStdString());
    Catalogues result;
    result.menu = menuOf(data.at("restaurantMenu"));
    // Each kind in the list needs its own entry: at() throws for an absent one, and then nothing
    // loads, whichever catalogue was asked for.
    for (BusinessType type : kAllBusinessTypes) {
      result.byKind[type] = catalogueOf(data.at("catalogues").at(businessTypeName(type).toStdString()));
    }
    return result;
  }();
  return loaded;
}

}  // namespace

const std::vector<SeedCategorySpec>& sampleCatalogFor(BusinessType type) { return catalogues().byKind.at(type); }

const std::vector<SeedCategorySpec>& restaurantMenu() { return catalogues().menu; }

}  // namespace morvado
