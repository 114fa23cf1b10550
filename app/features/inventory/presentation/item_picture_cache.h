// Item pictures as the screens draw them: read and scaled off the UI thread,
// then kept by path and size, so a repaint never touches the disk. Asking for
// a picture that is not kept yet starts its load once and gives "not ready";
// listeners hear the path when it arrives.
//
//   ItemPictureCache::Picture shown = cache->picture(*item.imagePath, rect.size());
//   if (shown.ready && !shown.image.isNull()) painter.drawImage(rect, shown.image);
//   subscription_ = cache->listen([this](const QString&) { update(); });
#pragma once

#include "core/providers/provider.h"
#include "core/utils/stream.h"
#include "core/utils/subscription.h"
#include "core/utils/task.h"

#include <QHash>
#include <QImage>
#include <QSize>
#include <QString>

#include <deque>
#include <memory>

namespace morvado {

class ItemPictureCache {
 public:
  // Enough for a screenful of cards and table rows at two sizes.
  static constexpr qsizetype kMaxPictures = 600;

  struct Picture {
    bool ready = false;
    QImage image;  // null when the path names no picture (missing, empty or not decodable)
  };

  ItemPictureCache();

  // The picture scaled to cover `size` (device pixels), once it has been read.
  Picture picture(const QString& path, QSize size);
  Subscription listen(std::function<void(const QString& path)> onLoaded) const;

  // The file at `path` scaled to cover `size`; null for no usable picture. Blocks: run it off the UI thread.
  static QImage readCovering(const QString& path, QSize size);

 private:
  struct State {
    QHash<QString, Picture> pictures;
    std::deque<QString> order;  // oldest first, for eviction
    Broadcaster<QString> loaded;
  };
  static Task<void> load(std::weak_ptr<State> state, QString key, QString path, QSize size);

  std::shared_ptr<State> state_;
};

extern const Provider<std::shared_ptr<ItemPictureCache>> itemPictureCacheProvider;

}  // namespace morvado
