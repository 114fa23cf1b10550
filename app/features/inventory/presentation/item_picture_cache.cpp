/*
 * Serves scaled pictures from memory and loads absent ones in the background. A first request
 * stores a "not ready" entry and spawns the load, which fills that entry and then publishes the
 * path. The shared state has no lock, and loads hold it weakly, so a pending one does not keep a
 * dropped cache's state alive.
 */
#include "features/inventory/presentation/item_picture_cache.h"

#include "core/utils/background.h"
#include "features/inventory/data/item_image_storage.h"

#include <QFileInfo>
#include <QImageReader>

namespace morvado {

namespace {

QString keyOf(const QString& path, QSize size) {
  return QString::number(size.width()) + u'x' + QString::number(size.height()) + u'|' + path;
}

}  // namespace

ItemPictureCache::ItemPictureCache() : state_(std::make_shared<State>()) {}

QImage ItemPictureCache::readCovering(const QString& path, QSize size) {
  const QFileInfo file(path);
  if (path.isEmpty() || !file.isFile() || file.size() <= 0) return {};
  QImageReader reader(path);
  reader.setAutoTransform(true);
  reader.setAllocationLimit(ItemImageStorage::kDecodeLimitMegabytes);
  const QSize full = reader.size();
  // Covering keeps the proportions and crops nothing: 4000x3000 asked for at 200x200 is read as
  // 266x200. If either size is unknown or empty, the picture is read unscaled.
  if (full.isValid() && !full.isEmpty() && size.isValid() && !size.isEmpty()) {
    reader.setScaledSize(full.scaled(size, Qt::KeepAspectRatioByExpanding));
  }
  return reader.read();
}

ItemPictureCache::Picture ItemPictureCache::picture(const QString& path, QSize size) {
  const QString key = keyOf(path, size);
  if (const auto found = state_->pictures.constFind(key); found != state_->pictures.constEnd()) return *found;
  // Stored before the load starts, so repeated requests find it and start no second one.
  state_->pictures.insert(key, Picture{});
  state_->order.push_back(key);
  // Eviction goes by age of insertion, not by last use: the 601st key drops the first.
  while (state_->order.size() > static_cast<std::size_t>(kMaxPictures)) {
    state_->pictures.remove(state_->order.front());
    state_->order.pop_front();
  }
  spawn(load(state_, key, path, size));
  return {};
}

Subscription ItemPictureCache::listen(std::function<void(const QString& path)> onLoaded) const {
  return state_->loaded.listen(std::move(onLoaded));
}

Task<void> ItemPictureCache::load(std::weak_ptr<State> state, QString key, QString path, QSize size) {
  QImage image = co_await runInBackground([path, size] { return readCovering(path, size); });
  const std::shared_ptr<State> kept = state.lock();
  if (!kept) co_return;
  const auto entry = kept->pictures.find(key);
  if (entry == kept->pictures.end()) co_return;  // evicted meanwhile
  *entry = Picture{.ready = true, .image = std::move(image)};
  // Published after the entry is filled, so a listener that asks again at once gets the picture.
  kept->loaded.publish(path);
}

const Provider<std::shared_ptr<ItemPictureCache>> itemPictureCacheProvider{
    "itemPictureCacheProvider", [](Ref&) { return std::make_shared<ItemPictureCache>(); }};

}  // namespace morvado
