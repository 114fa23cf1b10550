/*
 * Gives sample items without a usable picture one of the pictures bundled with the app. The list
 * of codes and keys is parsed once and kept for the life of the process. The backfill selects the
 * items with those codes and takes them one at a time: check the file in the background, install
 * the asset through the image storage, then write the new path to the row.
 */
#include "features/inventory/data/item_sample_images.h"

#include "core/database/generated/items_table.h"
#include "core/logging/app_log.h"
#include "core/utils/background.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

namespace morvado {

namespace {

bool hasUsablePicture(const std::optional<QString>& path) {
  if (!path || path->isEmpty()) return false;
  const QFileInfo file(*path);
  return file.isFile() && file.size() > 0;
}

}  // namespace

const std::map<QString, QString>& ItemSampleImages::pictureKeys() {
  // The list ships inside the app: a missing one is a build fault.
  static const std::map<QString, QString> keys = [] {
    QFile file(QStringLiteral(":/assets/item_samples/sample_pictures.json"));
    if (!file.open(QIODevice::ReadOnly)) throw std::logic_error("The sample picture list is missing from the app");
    std::map<QString, QString> byCode;
    // Text that is no JSON object gives an empty object and so an empty list; only a file that
    // cannot be opened throws.
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    for (auto entry = object.begin(); entry != object.end(); ++entry) byCode[entry.key()] = entry.value().toString();
    return byCode;
  }();
  return keys;
}

QString ItemSampleImages::assetPathForKey(const QString& key) {
  return QStringLiteral("assets/item_samples/") + key + QStringLiteral(".jpg");
}

Task<void> ItemSampleImages::backfillSampleItems(std::shared_ptr<AppDatabase> database,
                                                 std::shared_ptr<ItemImageStorage> storage) {
  // Only the sample items: a large catalogue is not read whole at each start.
  std::vector<QString> codes;
  for (const auto& [code, key] : pictureKeys()) codes.push_back(code);
  Task<std::vector<Item>> reading = database->select(database->items()).where(database->items().code.isIn(codes)).get();
  const std::vector<Item> items = co_await std::move(reading);
  for (const Item& item : items) {
    // A row with a NULL code cannot match the query's IN filter, so `item.code` holds a value
    // wherever it is dereferenced below.
    const auto key = pictureKeys().find(item.code.value_or(QString()));
    if (key == pictureKeys().end()) continue;
    try {
      const QString path = item.imagePath.value_or(QString());
      const bool present = co_await runInBackground([path] { return hasUsablePicture(path); });
      if (present) continue;
      const std::optional<QString> stored = co_await storage->installFromAsset(assetPathForKey(key->second), *item.code);
      // The row keeps its old path when nothing was installed, so the next backfill tries the item
      // again.
      if (!stored) continue;
      // The file is installed before the row names it. A failure between the two steps leaves the
      // old path in the row, and a later run repeats the work.
      const ItemsCompanion changes{.imagePath = std::optional<QString>(stored)};
      Task<int> updating = database->update(database->items(), changes, database->items().id.equals(item.id));
      co_await std::move(updating);
    } catch (...) {
      AppLog::w(QStringLiteral("backfill sample image ") + *item.code, std::current_exception());
    }
  }
}

}  // namespace morvado
