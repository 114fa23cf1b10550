// The sample pictures of the restaurant menu: item codes and the picture key
// each gets, from assets/item_samples/sample_pictures.json, with the pictures
// themselves drawn at build time under ":/assets/item_samples/<key>.jpg".
#pragma once

#include "core/database/app_database.h"
#include "features/inventory/data/item_image_storage.h"

#include <QString>

#include <map>
#include <memory>

namespace morvado {

class ItemSampleImages {
 public:
  ItemSampleImages() = delete;

  // Item code to picture key; codes compare exactly.
  static const std::map<QString, QString>& pictureKeys();
  // "assets/item_samples/<key>.jpg"
  static QString assetPathForKey(const QString& key);

  // Gives every item whose code is in pictureKeys() a stored picture when it has
  // none (no path, or one naming a missing or empty file). One read of the items;
  // a failure for one item is logged and the others go on.
  static Task<void> backfillSampleItems(std::shared_ptr<AppDatabase> database,
                                        std::shared_ptr<ItemImageStorage> storage);
};

}  // namespace morvado
