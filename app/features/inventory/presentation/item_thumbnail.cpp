/*
 * Paints an item's picture or its placeholder, asking the shared cache at each paint and holding
 * no image itself. Size and pixel ratio are worked out afresh every time, and the cache's notice
 * that a path has been read triggers the repaint that replaces the placeholder.
 */
#include "features/inventory/presentation/item_thumbnail.h"

#include "core/widgets/app_theme.h"
#include "core/widgets/material_icon.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace morvado {

ItemThumbnail::ItemThumbnail(ItemThumbnailOptions options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
  if (!options_.pictures) options_.pictures = std::make_shared<ItemPictureCache>();
  // The cache may serve many thumbnails, so each one repaints for its own path only. A thumbnail
  // without a path matches none.
  loaded_ = options_.pictures->listen([this](const QString& path) {
    if (options_.imagePath == path) update();
  });
  if (options_.fill) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  } else {
    const int side = static_cast<int>(std::lround(options_.size));
    setFixedSize(side, side);
  }
}

void ItemThumbnail::setImagePath(std::optional<QString> path) {
  options_.imagePath = std::move(path);
  update();
}

// Asks the file system on the calling thread, which is why painting goes by shownPicture()
// instead.
bool ItemThumbnail::hasUsableFile() const {
  if (!options_.imagePath || options_.imagePath->isEmpty()) return false;
  const QFileInfo file(*options_.imagePath);
  return file.isFile() && file.size() > 0;
}

ItemPictureCache::Picture ItemThumbnail::shownPicture() {
  if (!options_.imagePath || options_.imagePath->isEmpty() || width() <= 0 || height() <= 0) return {};
  // Asks for device pixels, so a 40 wide thumbnail at a ratio of 1.5 requests 60 and stays sharp.
  const QSize pixels = (QSizeF(size()) * devicePixelRatioF()).toSize();
  return options_.pictures->picture(*options_.imagePath, pixels);
}

bool ItemThumbnail::showsPicture() {
  const ItemPictureCache::Picture shown = shownPicture();
  return shown.ready && !shown.image.isNull();
}

int ItemThumbnail::placeholderIconSide() const {
  // At the default size of 40 the icon is 18 wide. In fill mode the size option says nothing about
  // the real space, so a fixed side is used.
  return options_.fill ? kFillIconSide : static_cast<int>(std::lround(options_.size * 0.45));
}

QSize ItemThumbnail::sizeHint() const {
  const int side = static_cast<int>(std::lround(options_.size));
  return {side, side};
}

void ItemThumbnail::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(rect()), options_.cornerRadius, options_.cornerRadius);
  painter.setClipPath(clip);

  const ItemPictureCache::Picture picture = shownPicture();
  if (picture.ready && !picture.image.isNull()) {
    // Covers the square and centres the surplus outside it: a 200 x 100 picture in 40 x 40 is
    // drawn 80 x 40 from x = -20, and the clip cuts off both sides.
    const QSize shown = picture.image.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
    const QRect target(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
    painter.drawImage(target, picture.image);
    return;
  }
  const bool dark = AppTheme::isDarkAt(this);
  painter.fillRect(rect(), AppTheme::primaryTint(dark));
  QColor iconColour = AppTheme::primaryFor(dark);
  iconColour.setAlphaF(dark ? 0.9F : 0.45F);
  const int side = placeholderIconSide();
  const QPixmap icon = materialIcon(options_.placeholderIcon, side, IconStyle::filled, iconColour)
                           .pixmap(QSize(side, side), devicePixelRatioF());
  painter.drawPixmap(QRect((width() - side) / 2, (height() - side) / 2, side, side), icon);
}

}  // namespace morvado
