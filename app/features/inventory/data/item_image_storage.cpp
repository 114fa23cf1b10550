/*
 * Turns picture bytes from memory, a file, an app resource or a web address into one JPEG in the
 * picture folder. The entry points differ only in how they get the bytes, and each ends in store,
 * which decodes, normalizes, names and writes on a background thread and gives back the path. When
 * the bytes cannot be had, the result is nullopt and store is not reached. store is static and
 * works on its own copies of the paths and the clock, so once begun it needs no living storage
 * object. Deleting is separate and passes the folder test of holds first.
 */
#include "features/inventory/data/item_image_storage.h"

#include "core/logging/app_log.h"
#include "core/utils/background.h"
#include "core/utils/owner_only_files.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QSaveFile>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace morvado {

namespace {

// Quality is given up before pixels: 85, 80, 75 and so on down to 30 is at most twelve encodings
// at full size. Only then does the picture shrink, and each smaller one is encoded at 55.
constexpr int kFirstQuality = 85;
constexpr int kLastQuality = 30;
constexpr int kQualityStep = 5;
constexpr int kShrinkQuality = 55;
constexpr double kShrinkFactor = 0.9;
constexpr int kMinShrinkSide = 240;
constexpr int kMaxShrinkSide = 10000;
constexpr auto kDownloadLimit = std::chrono::seconds(15);

int roundedSide(double side) { return static_cast<int>(std::lround(side)); }

// Throws when encoding fails; inside store that ends in the catch block and gives nullopt, but a
// direct caller of normalizedJpeg gets the exception.
QByteArray jpegOf(const QImage& picture, int quality) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!picture.save(&buffer, "JPEG", quality)) throw std::runtime_error("The picture could not be encoded as JPEG");
  return bytes;
}

QImage resized(const QImage& picture, int width, int height) {
  return picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Also reads app resources, because QFile accepts paths that start with ":". An empty file is no
// error here: its empty bytes fail later, in decode.
QByteArray readFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(file.errorString().toStdString());
  return file.readAll();
}

// What the background work hands back to store. decoded stays false when the bytes held no
// picture, an expected outcome; failures to encode or write are thrown instead.
struct Prepared {
  bool decoded = false;
  QByteArray jpeg;
  QString fileName;
};

}  // namespace

QString ItemImageStorage::folder() const { return QDir(paths_.documentsDir).filePath(QStringLiteral("item_images")); }

bool ItemImageStorage::holds(const QString& path) const {
  if (path.isEmpty()) return false;
  // Compares cleaned path text, so the file need not exist. "item_images/a.jpg" passes, while
  // "item_images/x/a.jpg" has another parent folder and fails; "." and ".." are not accepted as
  // file names.
  const QFileInfo file(path);
  return QDir::cleanPath(file.absolutePath()) == QDir::cleanPath(QDir(folder()).absolutePath()) &&
         file.fileName() != QStringLiteral("..") && file.fileName() != QStringLiteral(".");
}

Task<bool> ItemImageStorage::removeFile(QString path) const {
  // Tested before any disk access, so a picture path from elsewhere, such as an app asset, is
  // never deleted.
  if (!holds(path)) co_return false;
  const bool removed = co_await runInBackground([path] { return QFile::remove(path); });
  if (!removed) AppLog::w(QStringLiteral("Could not remove the picture ") + path, LogError("The file stays"));
  co_return removed;
}

// The length is kept, one "_" for each replaced character: "A/7" becomes "A_7". "A 7" gives the
// same result, so the name alone is not unique; store adds the time and, if needed, a counter.
QString ItemImageStorage::safeCode(const QString& itemCode) {
  QString safe = itemCode;
  for (QChar& ch : safe) {
    const bool kept = (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9') ||
                      ch == u'_' || ch == u'-' || ch == u'.';
    if (!kept) ch = u'_';
  }
  // A name starting with "." is a hidden file.
  if (safe.startsWith(u'.')) safe[0] = u'_';
  return safe;
}

QImage ItemImageStorage::decode(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(true);
  reader.setAllocationLimit(kDecodeLimitMegabytes);
  // Gives a null image both for bytes in no readable format and for a picture beyond the
  // allocation limit, so callers must test isNull().
  return reader.read();
}

QByteArray ItemImageStorage::normalizedJpeg(const QImage& source) {
  // A JPEG has no transparency: what was transparent shows on white, as on a page, not on black.
  QImage picture(source.size(), QImage::Format_RGB32);
  picture.fill(Qt::white);
  {
    // The block ends the painter before picture is replaced below: an image must not be reassigned
    // while a painter is active on it.
    QPainter painter(&picture);
    painter.drawImage(0, 0, source);
  }
  const int longer = std::max(picture.width(), picture.height());
  if (longer > kMaxSide) {
    // One factor for both sides keeps the proportions: 4000 x 3000 gives 0.32 and so 1280 x 960.
    // Smaller pictures are not enlarged by this step.
    const double factor = static_cast<double>(kMaxSide) / longer;
    picture = resized(picture, roundedSide(picture.width() * factor), roundedSide(picture.height() * factor));
  }
  QByteArray jpeg = jpegOf(picture, kFirstQuality);
  // Starts at 80, since 85 was just tried, and stops at the first result that fits. Each round
  // encodes the unpacked picture again, so JPEG losses do not add up.
  for (int quality = kFirstQuality - kQualityStep; jpeg.size() > kTargetBytes && quality >= kLastQuality;
       quality -= kQualityStep) {
    jpeg = jpegOf(picture, quality);
  }
  // Reached only when quality 30 was still too large. 1280 x 960 goes to 1152 x 864, then 1037 x
  // 778, until the result fits or both sides are down to 240; the JPEG returned may then still be
  // over the target.
  while (jpeg.size() > kTargetBytes) {
    if (picture.width() <= kMinShrinkSide && picture.height() <= kMinShrinkSide) break;
    const int width = std::clamp(roundedSide(picture.width() * kShrinkFactor), kMinShrinkSide, kMaxShrinkSide);
    const int height = std::clamp(roundedSide(picture.height() * kShrinkFactor), kMinShrinkSide, kMaxShrinkSide);
    // An unchanged size would give the same bytes again, and the loop would not end.
    if (width == picture.width() && height == picture.height()) break;
    picture = resized(picture, width, height);
    jpeg = jpegOf(picture, kShrinkQuality);
  }
  return jpeg;
}

Task<std::optional<QString>> ItemImageStorage::store(AppPaths paths, std::shared_ptr<Clock> clock, QByteArray bytes,
                                                     QString itemCode) {
  // No HTTP client is needed: only folder() is called on this object, and it reads nothing but the
  // paths.
  const ItemImageStorage names(paths, clock, nullptr);
  const QString folder = names.folder();
  const QString fileName = safeCode(itemCode) + u'_' + QString::number(clock->nowMillis()) + QStringLiteral(".jpg");
  try {
    // Decoding and encoding are heavy: the whole of it runs off the UI thread.
    const Prepared prepared = co_await runInBackground([bytes = std::move(bytes), folder, fileName] {
      const QImage picture = decode(bytes);
      if (picture.isNull()) return Prepared{};
      Prepared done{true, normalizedJpeg(picture), QString()};
      if (!makeOwnerOnlyFolder(folder)) throw std::runtime_error("The picture folder could not be created");
      // Two stores of one code in the same millisecond get their own files: none replaces another.
      QString path = QDir(folder).filePath(fileName);
      // The counter goes before the extension: "A_7_1700000000000_1.jpg", then "_2".
      // completeBaseName cuts only the last suffix, so a code with dots such as "A.7" stays whole.
      for (int n = 1; QFileInfo::exists(path); ++n) {
        path = QDir(folder).filePath(QFileInfo(fileName).completeBaseName() + u'_' + QString::number(n) +
                                     QStringLiteral(".jpg"));
      }
      if (QFileInfo(path).absolutePath() != QDir(folder).absolutePath()) {
        throw std::runtime_error("The picture's name leaves its folder");
      }
      // QSaveFile writes to a temporary file, and commit moves it to the final name, so a failed
      // write leaves no partial picture there. Permissions are set before commit, so the file does
      // not appear under its name without them.
      QSaveFile file(path);
      if (!file.open(QIODevice::WriteOnly) || file.write(done.jpeg) != done.jpeg.size() ||
          !file.setPermissions(kOwnerOnlyFile) || !file.commit()) {
        throw std::runtime_error(file.errorString().toStdString());
      }
      done.fileName = QFileInfo(path).fileName();
      return done;
    });
    if (!prepared.decoded) co_return std::nullopt;
    co_return folder + u'/' + prepared.fileName;
  } catch (...) {
    AppLog::w(QStringLiteral("saveImageBytes failed"), std::current_exception());
    co_return std::nullopt;
  }
}

Task<std::optional<QString>> ItemImageStorage::saveImageBytes(QByteArray bytes, QString itemCode) const {
  return store(paths_, clock_, std::move(bytes), std::move(itemCode));
}

Task<std::optional<QString>> ItemImageStorage::saveImageFile(QString path, QString itemCode) const {
  QByteArray bytes;
  try {
    bytes = co_await runInBackground([path] { return readFile(path); });
  } catch (...) {
    AppLog::w(QStringLiteral("saveImageFile failed"), std::current_exception());
    co_return std::nullopt;
  }
  co_return co_await store(paths_, clock_, std::move(bytes), std::move(itemCode));
}

Task<std::optional<QString>> ItemImageStorage::installFromAsset(QString assetPath, QString itemCode) const {
  // "assets/a.png" becomes ":/assets/a.png"; a path already starting with ":" is used as it is.
  const QString resource = assetPath.startsWith(u':') ? assetPath : QStringLiteral(":/") + assetPath;
  QByteArray bytes;
  try {
    bytes = co_await runInBackground([resource] { return readFile(resource); });
  } catch (...) {
    AppLog::w(QStringLiteral("installFromAsset failed: ") + assetPath, std::current_exception());
    co_return std::nullopt;
  }
  co_return co_await store(paths_, clock_, std::move(bytes), std::move(itemCode));
}

Task<std::optional<QString>> ItemImageStorage::installFromUrl(QString url, QString itemCode) const {
  const QUrl address(url);
  const QString scheme = address.scheme().toLower();
  if (!address.isValid() || (scheme != u"http" && scheme != u"https")) {
    AppLog::w(QStringLiteral("installFromUrl failed: ") + url, LogError("Only http and https addresses are fetched"));
    co_return std::nullopt;
  }
  HttpRequest request{.url = address, .timeout = kDownloadLimit, .maxBodyBytes = kMaxDownloadBytes};
  HttpResponse answer;
  try {
    Task<HttpResponse> fetching = http_->send(std::move(request));
    answer = co_await std::move(fetching);
  } catch (...) {
    AppLog::w(QStringLiteral("installFromUrl failed: ") + url, std::current_exception());
    co_return std::nullopt;
  }
  // The body of any other status, a 404 page for example, is not tried as a picture.
  if (answer.status != 200) co_return std::nullopt;
  co_return co_await store(paths_, clock_, std::move(answer.body), std::move(itemCode));
}

const Provider<std::shared_ptr<ItemImageStorage>> itemImageStorageProvider{
    "itemImageStorageProvider", [](Ref& ref) {
      return std::make_shared<ItemImageStorage>(ref.watch(appPathsProvider), ref.read(clockProvider),
                                                ref.read(httpClientProvider));
    }};

}  // namespace morvado
