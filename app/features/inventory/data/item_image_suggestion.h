// One picture that can be offered for an item: an entry of the offline
// catalogue (an app asset) or one the picture service suggests (a web address).
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace morvado {

struct ItemImageSuggestion {
  QString id;
  QString label;
  std::optional<QString> assetPath;
  std::optional<QString> imageUrl;
  QStringList keywords;

  bool isRemote() const { return imageUrl && imageUrl->toLower().startsWith(QStringLiteral("http")); }
  // What the suggestion strip compares with the picture the item has.
  QString selectionKey() const {
    if (imageUrl) return *imageUrl;
    if (assetPath) return *assetPath;
    return id;
  }

  bool operator==(const ItemImageSuggestion&) const = default;
};

}  // namespace morvado
