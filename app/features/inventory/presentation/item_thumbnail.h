// The picture of one item from the picture store, scaled to cover its
// square and clipped to the corner radius, or a placeholder (an icon on the
// brand tint) when the item has no usable picture. The picture comes from an
// ItemPictureCache, read off the UI thread: the placeholder shows until it
// arrives, and a repaint never reads the file.
//
//   auto* thumb = new ItemThumbnail({.imagePath = item.imagePath, .size = 40, .cornerRadius = 8,
//                                    .pictures = container.read(itemPictureCacheProvider)}, parent);
#pragma once

#include "core/utils/subscription.h"
#include "features/inventory/presentation/item_picture_cache.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace morvado {

struct ItemThumbnailOptions {
  std::optional<QString> imagePath;
  double size = 40;
  double cornerRadius = 8;
  QString placeholderIcon = QStringLiteral("fastfood");
  bool fill = false;  // take the space the parent offers instead of size x size
  std::shared_ptr<ItemPictureCache> pictures{};  // none: a cache of its own
};

class ItemThumbnail : public QWidget {
 public:
  static constexpr int kFillIconSide = 32;

  explicit ItemThumbnail(ItemThumbnailOptions options, QWidget* parent = nullptr);

  void setImagePath(std::optional<QString> path);
  // A path that names a non-empty file.
  bool hasUsableFile() const;
  // The item's picture has been read and is drawn (not the placeholder).
  bool showsPicture();
  // The placeholder icon's side in logical pixels.
  int placeholderIconSide() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ItemPictureCache::Picture shownPicture();

  ItemThumbnailOptions options_;
  Subscription loaded_;
};

}  // namespace morvado
