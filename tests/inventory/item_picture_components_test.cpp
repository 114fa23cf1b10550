/*
 * Checks the two widgets that show an item's picture: the thumbnail, built straight from its
 * options, and the strip of suggested pictures, built on a provider container and then filled
 * through setState. The fixture supplies a temporary folder for picture files and a container
 * whose overrides come from that folder. State enters the strip in one call, and a pick comes back
 * through the onPick callback.
 */
#include "features/inventory/presentation/item_image_suggestion_strip.h"
#include "features/inventory/presentation/item_thumbnail.h"

#include "core/providers/provider_container.h"
#include "features/inventory/data/item_image_catalog.h"
#include "support/fake_http_server.h"
#include "support/temp_app_folder.h"
#include "support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace morvado::testing {
namespace {

class ItemPictureComponentsTest : public ::testing::Test {
 protected:
  QString writeFile(const QString& name, const QByteArray& bytes) const {
    const QString path = QDir(folder.paths().documentsDir).filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }

  TempAppFolder folder;
  // Must stay below folder: members are initialised in declaration order, and this one reads
  // folder.overrides().
  ProviderContainer container{folder.overrides()};
};

TEST_F(ItemPictureComponentsTest, OnlyANonEmptyFileCountsAsAPicture) {
  QImage picture(30, 20, QImage::Format_RGB32);
  picture.fill(Qt::red);
  const QString real = QDir(folder.paths().documentsDir).filePath(QStringLiteral("real.jpg"));
  ASSERT_TRUE(picture.save(real, "JPEG"));
  // No path, an empty path, a path without a file and a file of zero bytes are four separate ways
  // to have no picture.
  const std::vector<std::pair<std::optional<QString>, bool>> cases = {
      {std::nullopt, false},
      {QString(), false},
      {QDir(folder.paths().documentsDir).filePath(QStringLiteral("missing.jpg")), false},
      {writeFile(QStringLiteral("empty.jpg"), QByteArray()), false},
      {real, true},
  };
  for (const auto& [path, usable] : cases) {
    ItemThumbnail thumbnail({.imagePath = path});
    EXPECT_EQ(thumbnail.hasUsableFile(), usable) << path.value_or(QStringLiteral("none")).toStdString();
  }
  // A file that is no picture is drawn as the placeholder, without failing.
  ItemThumbnail notAPicture({.imagePath = writeFile(QStringLiteral("text.jpg"), "hello")});
  // Grabbing forces a paint, so the five bytes of text really go through the drawing code.
  EXPECT_FALSE(notAPicture.grab().isNull());
}

TEST_F(ItemPictureComponentsTest, ThePlaceholderIconIsSizedFromTheThumbnail) {
  // 18 of 40 and 16 of 36 are both about 45 percent of the side. The same share of 200 would be
  // 90, so the filling thumbnail's 32 shows that it does not grow in that proportion.
  EXPECT_EQ(ItemThumbnail({.size = 40}).placeholderIconSide(), 18);
  EXPECT_EQ(ItemThumbnail({.size = 36}).placeholderIconSide(), 16);
  EXPECT_EQ(ItemThumbnail({.size = 200, .fill = true}).placeholderIconSide(), 32);
  EXPECT_EQ(ItemThumbnail({.size = 40}).size(), QSize(40, 40));
}

TEST_F(ItemPictureComponentsTest, AnEmptyStripTakesNoSpace) {
  QWidget editor;
  auto* column = new QVBoxLayout(&editor);
  auto* strip = new ItemImageSuggestionStrip(container, &editor);
  column->addWidget(strip);
  strip->setState({});
  editor.show();
  EXPECT_FALSE(strip->isVisible());
  EXPECT_TRUE(strip->tiles().empty());
}

TEST_F(ItemPictureComponentsTest, TheSelectedTileFollowsTheKeyAndABrokenPictureCanStillBePicked) {
  FakeHttpServer server;  // every address answers 404
  std::vector<ItemImageSuggestion> offered = ItemImageCatalog::suggestionsFor(QStringLiteral("Masala dosa"), std::nullopt);
  ASSERT_FALSE(offered.empty());
  // Has an address but no asset path, so it can't match the selected key below, which is an asset
  // path.
  offered.push_back({.id = QStringLiteral("remote_1"),
                     .label = QStringLiteral("Online"),
                     .assetPath = std::nullopt,
                     .imageUrl = server.baseUrl().toString() + QStringLiteral("/gone.png"),
                     .keywords = {}});
  std::vector<QString> picked;
  ItemImageSuggestionStrip strip(container);
  strip.setState({.suggestions = offered,
                  .selectedKey = offered.front().assetPath,
                  .onPick = [&picked](const ItemImageSuggestion& s) { picked.push_back(s.id); },
                  .dark = false});
  strip.show();
  const std::vector<ItemImageSuggestionTile*> tiles = strip.tiles();
  ASSERT_EQ(tiles.size(), offered.size());
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    EXPECT_EQ(tiles[i]->isSelected(), i == 0) << i;
    EXPECT_EQ(tiles[i]->borderWidth(), i == 0 ? 2.5 : 1.0) << i;
  }
  EXPECT_TRUE(tiles.front()->showsPicture());
  ItemImageSuggestionTile* online = tiles.back();
  // The 404 arrives through the event loop, so the broken state has to be waited for before the
  // click.
  ASSERT_EVENTUALLY(online->showsBrokenPicture());
  QTest::mouseClick(online, Qt::LeftButton);
  EXPECT_EQ(picked, std::vector<QString>{QStringLiteral("remote_1")});
}

}  // namespace
}  // namespace morvado::testing
