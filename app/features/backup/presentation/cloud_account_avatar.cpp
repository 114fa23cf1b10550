/*
 * Shows an account photo cut to a circle, with an icon as the fallback. showUser() stores the
 * photo address, returns to the icon and starts a fetch; the fetch downloads the picture, has it
 * decoded and shrunk in the background and hands it to the widget, and paintEvent() draws it. The
 * stored address ties the steps together: a fetch that ends after the address has changed is
 * dropped.
 */
#include "features/backup/presentation/cloud_account_avatar.h"

#include "core/services/http_client.h"
#include "core/utils/background.h"
#include "core/widgets/material_icon.h"
#include "features/inventory/data/item_image_storage.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <chrono>

namespace morvado {

namespace {

constexpr qint64 kMostPhotoBytes = 2 * 1024 * 1024;

// A relative address, a file address or text that is no URL fails here, so the fetch starts only
// for http or https with a host.
bool isWebAddress(const QUrl& url) {
  return url.isValid() && !url.host().isEmpty() &&
         (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
}

}  // namespace

CloudAccountAvatar::CloudAccountAvatar(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
  setObjectName(QStringLiteral("cloudAccountAvatar"));
  setFixedSize(kDiameter, kDiameter);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  icon_ = new MaterialIcon(QStringLiteral("business"), 24, IconStyle::outlined, this);
  layout->addWidget(icon_, 0, Qt::AlignCenter);
}

void CloudAccountAvatar::showUser(const std::optional<CloudUser>& user) {
  const QString address = user ? user->photoUrl.trimmed() : QString();
  // The same address again keeps the photo or the running fetch. Null and empty text compare
  // equal, so no user and a user without a photo count as the same.
  if (address == photoAddress_) return;
  photoAddress_ = address;
  photo_ = QPixmap();
  icon_->show();
  update();
  if (isWebAddress(QUrl(address, QUrl::StrictMode))) spawn(fetchPhoto(QPointer(this), &container_, address));
}

Task<void> CloudAccountAvatar::fetchPhoto(QPointer<CloudAccountAvatar> self, ProviderContainer* container,
                                          QString address) {
  HttpRequest request;
  request.url = QUrl(address, QUrl::StrictMode);
  request.timeout = std::chrono::seconds(15);
  request.maxBodyBytes = kMostPhotoBytes;
  QImage picture;
  try {
    const HttpResponse response = co_await container->read(httpClientProvider)->send(request);
    if (response.status == 200) {
      const QByteArray bytes = response.body;
      // Works on a QImage because a QPixmap belongs to the interface thread. The shorter side
      // becomes twice the diameter: a 100 by 50 photo is stored as 128 by 64.
      picture = co_await runInBackground([bytes] {
        const QImage decoded = ItemImageStorage::decode(bytes);
        return decoded.isNull() ? decoded
                                : decoded.scaled(kDiameter * 2, kDiameter * 2, Qt::KeepAspectRatioByExpanding,
                                                 Qt::SmoothTransformation);
      });
    }
  } catch (const std::exception&) {
    // The icon stays.
  }
  // The widget may have been destroyed or given another address during the waits, so both are
  // checked before a member is changed.
  if (!self || self->photoAddress_ != address || picture.isNull()) co_return;
  self->photo_ = QPixmap::fromImage(picture);
  self->icon_->hide();
  self->update();
}

void CloudAccountAvatar::paintEvent(QPaintEvent*) {
  if (photo_.isNull()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath circle;
  circle.addEllipse(QRectF(rect()));
  painter.setClipPath(circle);
  // The shorter side fills the circle and the longer one overlaps evenly: 128 by 64 is drawn as 64
  // by 32, with 16 pixels cut off left and right.
  const QSize shown = photo_.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
  QRect target(QPoint(0, 0), shown);
  target.moveCenter(rect().center());
  painter.drawPixmap(target, photo_);
}

}  // namespace morvado
