/*
 * Loads the bundled picture list once and answers lookups on it by id. Suggestions for an item
 * name are passed to ItemImageNameMap, which in turn reads entries(). Loading must therefore not
 * call the name map, or the static list would be entered again while it is being built.
 */
#include "features/inventory/data/item_image_catalog.h"

#include "features/inventory/data/item_image_name_map.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

namespace morvado {

const std::vector<ItemImageSuggestion>& ItemImageCatalog::entries() {
  // The list ships inside the app: a missing one is a build fault.
  static const std::vector<ItemImageSuggestion> catalogue = [] {
    QFile file(QStringLiteral(":/assets/item_samples/image_catalog.json"));
    // A throw leaves the static unset, so the next call tries to load again.
    if (!file.open(QIODevice::ReadOnly)) throw std::logic_error("The picture catalogue is missing from the app");
    std::vector<ItemImageSuggestion> list;
    // Text that does not parse as a JSON array yields an empty list here, not an exception.
    for (const QJsonValue& value : QJsonDocument::fromJson(file.readAll()).array()) {
      const QJsonObject entry = value.toObject();
      const QString id = entry.value(QStringLiteral("id")).toString();
      QStringList keywords;
      for (const QJsonValue& keyword : entry.value(QStringLiteral("keywords")).toArray()) {
        keywords.append(keyword.toString());
      }
      list.push_back({.id = id,
                      .label = entry.value(QStringLiteral("label")).toString(),
                      .assetPath = assetPathForId(id),
                      .imageUrl = std::nullopt,
                      .keywords = std::move(keywords)});
    }
    return list;
  }();
  return catalogue;
}

QString ItemImageCatalog::assetPathForId(const QString& id) {
  // Builds the path only; whether such a picture exists is not checked.
  return QStringLiteral("assets/item_samples/") + id + QStringLiteral(".jpg");
}

std::optional<ItemImageSuggestion> ItemImageCatalog::suggestionById(const QString& id) {
  for (const ItemImageSuggestion& entry : entries()) {
    // Searches from the front and returns a copy, so with a repeated id the earliest entry wins.
    if (entry.id == id) return entry;
  }
  return std::nullopt;
}

std::vector<ItemImageSuggestion> ItemImageCatalog::suggestionsFor(const QString& itemName,
                                                                  const std::optional<QString>& categoryName,
                                                                  int limit) {
  return ItemImageNameMap::suggestionsFor(itemName, categoryName, limit);
}

}  // namespace morvado
