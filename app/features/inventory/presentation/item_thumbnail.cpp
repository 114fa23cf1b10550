#include "features/inventory/presentation/item_thumbnail.h"

#include "core/widgets/app_theme.h"
#include "core/widgets/material_icon.h"
#include "features/inventory/data/item_image_storage.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace morvado {

namespace {

// The stored picture, decoded at the size it is drawn: the store keeps JPEGs of
// at most 100 KB, so this is small work for a repaint.
QImage coverImage(const QString& path, const QSize& target) {
  QImageReader reader(path);
  reader.setAutoTransform(true);
  reader.setAllocationLimit(ItemImageStorage::kDecodeLimitMegabytes);
  const QSize full = reader.size();
  if (full.isValid() && !full.isEmpty()) {
    reader.setScaledSize(full.scaled(target, Qt::KeepAspectRatioByExpanding));
  }
  return reader.read();
}

}  // namespace

ItemThumbnail::ItemThumbnail(ItemThumbnailOptions options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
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

bool ItemThumbnail::hasUsableFile() const {
  if (!options_.imagePath || options_.imagePath->isEmpty()) return false;
  const QFileInfo file(*options_.imagePath);
  return file.isFile() && file.size() > 0;
}

int ItemThumbnail::placeholderIconSide() const {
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

  if (hasUsableFile()) {
    const QImage picture = coverImage(*options_.imagePath, size());
    if (!picture.isNull()) {
      const QSize shown = picture.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
      const QRect target(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
      painter.drawImage(target, picture);
      return;
    }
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
