// ItemImageStorage: the one writer of the item picture folder "item_images" in
// the documents folder. Every picture an item gets (a picked file, an app
// asset, a download) is decoded, turned upright, scaled to at most 1280 px and
// stored as a JPEG of at most 100 KB where that can be reached, under a name
// made safe from the item code: "<safe code>_<ms since epoch>.jpg". Files are
// never overwritten; one goes only through removeFile, once no item uses it.
//
//   auto store = container.read(itemImageStorageProvider);
//   std::optional<QString> path = co_await store->installFromUrl(url, item.code.value_or(fallback));
//
// Nothing throws: a failure is logged and gives no path. Pictures come in off
// the UI thread, with a cap on their decoded size; downloads are http or https
// only, at most kMaxDownloadBytes, within 15 s.
#pragma once

#include "core/services/http_client.h"
#include "core/utils/app_paths.h"
#include "core/utils/clock.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <memory>
#include <optional>

namespace morvado {

class ItemImageStorage {
 public:
  static constexpr int kMaxSide = 1280;
  static constexpr qsizetype kTargetBytes = 102'400;
  static constexpr qint64 kMaxDownloadBytes = 10LL * 1024 * 1024;
  // Decoding stops beyond this many megabytes of pixels (an 8000 x 8000 photo fits).
  static constexpr int kDecodeLimitMegabytes = 256;

  ItemImageStorage(AppPaths paths, std::shared_ptr<Clock> clock, std::shared_ptr<HttpClient> http)
      : paths_(std::move(paths)), clock_(std::move(clock)), http_(std::move(http)) {}

  Task<std::optional<QString>> saveImageBytes(QByteArray bytes, QString itemCode) const;
  Task<std::optional<QString>> saveImageFile(QString path, QString itemCode) const;
  // An asset of the app, ":/assets/..." or a path below the app's data folder.
  Task<std::optional<QString>> installFromAsset(QString assetPath, QString itemCode) const;
  Task<std::optional<QString>> installFromUrl(QString url, QString itemCode) const;

  // Deletes a stored picture; a path outside the picture folder is left alone. False when nothing was removed.
  Task<bool> removeFile(QString path) const;
  // The path names a file directly inside the picture folder.
  bool holds(const QString& path) const;

  QString folder() const;
  // Every character but A-Z, a-z, 0-9, "_", "-" and "." becomes "_", and so does a leading ".".
  static QString safeCode(const QString& itemCode);
  // The JPEG to store: upright, at most kMaxSide, smaller qualities and sizes until it fits.
  static QByteArray normalizedJpeg(const QImage& picture);
  // Decoded with the orientation applied; null when the bytes hold no picture.
  static QImage decode(const QByteArray& bytes);

 private:
  static Task<std::optional<QString>> store(AppPaths paths, std::shared_ptr<Clock> clock, QByteArray bytes,
                                            QString itemCode);

  AppPaths paths_;
  std::shared_ptr<Clock> clock_;
  std::shared_ptr<HttpClient> http_;
};

extern const Provider<std::shared_ptr<ItemImageStorage>> itemImageStorageProvider;

}  // namespace morvado
