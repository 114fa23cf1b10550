/*
 * Checks how item pictures are stored: given bytes, a file, an app asset or a URL, the store hands
 * back the path of a JPEG in its folder, or nothing. Pictures are made in memory as PNG, passed to
 * the store, whose tasks the fixture runs to completion, and read back from disk for size, colour
 * and name. File names end in the time of the fixture's fake clock, so a test decides whether two
 * saves get different times.
 */
#include "features/inventory/data/item_image_storage.h"

#include "support/fake_clock.h"
#include "support/fake_http_server.h"
#include "support/temp_app_folder.h"

#include "core/utils/run_task.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace morvado::testing {
namespace {

// The noise comes from a fixed seed, so a noisy picture has the same pixels on every run.
QByteArray pngOf(int width, int height, bool noisy = false) {
  QImage picture(width, height, QImage::Format_RGB32);
  picture.fill(QColor(200, 120, 40));
  if (noisy) {
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
      auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
      // Sets the alpha byte to 0xFF, as Format_RGB32 expects, and leaves red, green and blue
      // random.
      for (int x = 0; x < width; ++x) line[x] = random.generate() | 0xFF000000U;
    }
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  return bytes;
}

class ItemImageStorageTest : public ::testing::Test {
 protected:
  template <class T>
  static T await(Task<T> task) {
    return runTaskToCompletion(std::move(task));
  }
  QSize storedSize(const std::optional<QString>& path) const {
    // No path gives an invalid QSize (-1 x -1), which equals none of the sizes expected.
    if (!path) return {};
    return QImage(*path).size();
  }

  // Members are built in this order: the store needs the folder, the clock and the client, so it
  // comes last.
  TempAppFolder folder;
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  std::shared_ptr<HttpClient> http = std::make_shared<HttpClient>(clock);
  ItemImageStorage store{folder.paths(), clock, http};
};

TEST_F(ItemImageStorageTest, PicturesAreScaledToTheLongestSideAllowed) {
  // 4000 x 3000 shrinks by 1280 / 4000 = 0.32 to 1280 x 960. For 1281 x 100 the height comes to
  // 99.92 and rounds to 100. Smaller pictures are not scaled up.
  const struct {
    QSize source;
    QSize stored;
  } cases[] = {{{4000, 3000}, {1280, 960}}, {{1280, 1280}, {1280, 1280}}, {{1281, 100}, {1280, 100}}, {{30, 20}, {30, 20}}};
  for (const auto& c : cases) {
    const std::optional<QString> path = await(store.saveImageBytes(pngOf(c.source.width(), c.source.height()), "S1"));
    ASSERT_TRUE(path) << c.source.width();
    EXPECT_EQ(storedSize(path), c.stored) << c.source.width();
    // The code is S1 on each turn; the later millisecond gives the next file its own name.
    clock->advance(std::chrono::milliseconds(1));
  }
}

TEST_F(ItemImageStorageTest, WhatIsTransparentInAPictureIsStoredWhite) {
  QImage logo(40, 40, QImage::Format_ARGB32);
  logo.fill(Qt::transparent);
  // Red fills pixels 10 to 29 both ways, so (2, 2) below lies in the transparent border and (20,
  // 20) in the red.
  for (int y = 10; y < 30; ++y) {
    for (int x = 10; x < 30; ++x) logo.setPixelColor(x, y, QColor(200, 30, 30));
  }
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  logo.save(&buffer, "PNG");
  const std::optional<QString> path = await(store.saveImageBytes(png, "LOGO"));
  ASSERT_TRUE(path);
  const QImage stored(*path);
  const QColor corner = stored.pixelColor(2, 2);  // JPEG rounds a little
  EXPECT_GT(corner.lightness(), 245) << corner.name().toStdString();
  const QColor middle = stored.pixelColor(20, 20);
  EXPECT_GT(middle.red(), 170);
  EXPECT_LT(middle.green(), 70);
}

TEST_F(ItemImageStorageTest, AnIncompressiblePictureShrinksUntilItFitsOrReachesTheSmallestSize) {
  const std::optional<QString> path = await(store.saveImageBytes(pngOf(1280, 960, /*noisy=*/true), "NOISE"));
  ASSERT_TRUE(path);
  const QSize size = storedSize(path);
  EXPECT_LT(size.width(), 1280);
  EXPECT_TRUE(QFileInfo(*path).size() <= ItemImageStorage::kTargetBytes ||
              (size.width() <= 240 && size.height() <= 240));
  EXPECT_NEAR(size.height(), size.width() * 0.75, 2);  // each step keeps the shape
}

TEST_F(ItemImageStorageTest, FileNamesComeFromTheCodeMadeSafeAndStayInTheFolder) {
  // In "../../etc/passwd" the leading dot and the slashes become underscores while the other dots
  // stay; one more underscore parts the code from the time. An empty code leaves just that one.
  const struct {
    const char* code;
    const char* prefix;
  } cases[] = {{"A/B 1", "A_B_1_"}, {"../../etc/passwd", "_._.._etc_passwd_"}, {"", "_"}, {"\\x:y", "_x_y_"},
               {".hidden", "_hidden_"}};
  for (const auto& c : cases) {
    const std::optional<QString> path = await(store.saveImageBytes(pngOf(10, 10), QString::fromUtf8(c.code)));
    ASSERT_TRUE(path) << c.code;
    const QFileInfo stored(*path);
    EXPECT_EQ(stored.absolutePath(), QDir(store.folder()).absolutePath()) << c.code;
    EXPECT_TRUE(stored.fileName().startsWith(QString::fromUtf8(c.prefix))) << stored.fileName().toStdString();
    // The clock stands still here, so the five names end alike and differ by their codes.
    EXPECT_TRUE(stored.fileName().endsWith(QStringLiteral("%1.jpg").arg(clock->nowMillis())));
  }
  // None of them hidden.
  EXPECT_EQ(QDir(store.folder()).entryList(QDir::Files).size(), 5);
}

TEST_F(ItemImageStorageTest, WhatIsNoPictureGivesNoPath) {
  EXPECT_EQ(await(store.saveImageBytes("just some text", "T1")), std::nullopt);
  EXPECT_EQ(await(store.saveImageFile(folder.path() + QStringLiteral("/missing.png"), "T1")), std::nullopt);
  EXPECT_EQ(await(store.installFromAsset(QStringLiteral("assets/item_samples/no_such_picture.jpg"), "T1")), std::nullopt);
  // A folder that was never made passes as well as an empty one.
  EXPECT_FALSE(QDir(store.folder()).exists() && !QDir(store.folder()).isEmpty());
}

TEST_F(ItemImageStorageTest, DownloadsAreHttpOnlyAnsweredWithOkAndCapped) {
  FakeHttpServer server;
  server.respond("GET", "/cola.png", {.body = pngOf(40, 40)});
  server.respond("GET", "/huge.png", {.body = QByteArray(ItemImageStorage::kMaxDownloadBytes + 1, 'x')});
  const QString base = server.baseUrl().toString();

  EXPECT_TRUE(await(store.installFromUrl(base + QStringLiteral("/cola.png"), "DRINK001")));
  EXPECT_EQ(await(store.installFromUrl(base + QStringLiteral("/missing.png"), "X")), std::nullopt);
  EXPECT_EQ(await(store.installFromUrl(base + QStringLiteral("/huge.png"), "X")), std::nullopt);
  EXPECT_EQ(await(store.installFromUrl(QStringLiteral("file:///etc/hostname"), "X")), std::nullopt);
  EXPECT_EQ(await(store.installFromUrl(QStringLiteral("ftp://127.0.0.1/a.png"), "X")), std::nullopt);
  // The three http addresses are what the server saw; the file and ftp ones add nothing to the
  // count.
  EXPECT_EQ(server.requests().size(), 3U);
  EXPECT_EQ(QDir(store.folder()).entryList(QDir::Files).size(), 1);
}

}  // namespace
}  // namespace morvado::testing
