/*
 * Checks that sample items get their bundled pictures by item code. A backfill runs over the items
 * table and the picture storage, which share the fixture's database and folder. The tests look at
 * the key table itself, at a seeded restaurant menu that is backfilled twice, and at hand-made
 * items that differ in code or in the state of their picture.
 */
#include "features/inventory/data/item_sample_images.h"

#include "core/database/generated/categories_table.h"
#include "features/inventory/data/db_seeder.h"
#include "support/fake_clock.h"
#include "support/register_database.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

namespace morvado::testing {
namespace {

class ItemSampleImagesTest : public RegisterDatabaseTest {
 protected:
  void backfill() const { await(ItemSampleImages::backfillSampleItems(db, storage)); }
  Item itemCoded(const QString& code) const {
    return await(db->select(db->items()).where(db->items().code.equals(code)).getSingle());
  }
  // Stands for an item the shop entered itself; what varies between the cases is its code and its
  // picture path.
  std::int64_t userItem(const QString& code, std::optional<QString> imagePath) const {
    return await(db->insert(db->items(), ItemsCompanion::insert(QStringLiteral("Mine"), 1, 5,
                                                                {.code = std::optional<QString>(code),
                                                                 .imagePath = std::move(imagePath)})));
  }

  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  // Declared after clock because its initialiser uses it; the storage and its HTTP client share
  // that one clock.
  std::shared_ptr<ItemImageStorage> storage =
      std::make_shared<ItemImageStorage>(folder.paths(), clock, std::make_shared<HttpClient>(clock));
};

TEST_F(ItemSampleImagesTest, EverySampleKeyHasADrawnPicture) {
  ASSERT_EQ(ItemSampleImages::pictureKeys().size(), 24U);
  for (const auto& [code, key] : ItemSampleImages::pictureKeys()) {
    // The leading ":/" reads from the program's Qt resources, and an image that is missing or
    // can't be decoded is null.
    EXPECT_FALSE(QImage(QStringLiteral(":/") + ItemSampleImages::assetPathForKey(key)).isNull()) << key.toStdString();
  }
}

TEST_F(ItemSampleImagesTest, TheSeededMenuGetsItsTwentyFourPicturesOnce) {
  await(DbSeeder(db).seed(BusinessType::restaurant));
  backfill();
  const std::vector<Item> items = await(db->select(db->items()).get());
  int withPicture = 0;
  for (const Item& item : items) {
    const bool mapped = ItemSampleImages::pictureKeys().contains(*item.code);
    // Works in both directions: a mapped code must have a picture, and an unmapped one must have
    // none.
    EXPECT_EQ(item.imagePath.has_value(), mapped) << item.code->toStdString();
    if (item.imagePath) {
      ++withPicture;
      EXPECT_GT(QFileInfo(*item.imagePath).size(), 0);
    }
  }
  EXPECT_EQ(withPicture, 24);

  const std::optional<QString> cola = itemCoded(QStringLiteral("DRINK001")).imagePath;
  // The second run happens at a later time, so an unchanged path shows that the picture was kept
  // and not stored anew.
  clock->advance(std::chrono::milliseconds(5));
  backfill();
  EXPECT_EQ(itemCoded(QStringLiteral("DRINK001")).imagePath, cola);
}

TEST_F(ItemSampleImagesTest, OnlyExactCodesWithoutAUsablePictureGetOne) {
  const QString emptyFile = folder.path() + QStringLiteral("/empty.jpg");
  // Opening for writing creates the file, and the temporary closes it at the end of the statement,
  // leaving zero bytes.
  QFile(emptyFile).open(QIODevice::WriteOnly);
  const QString ownPicture = folder.path() + QStringLiteral("/own.jpg");
  ASSERT_TRUE(QImage(8, 8, QImage::Format_RGB32).save(ownPicture, "JPEG"));

  const std::int64_t users = userItem(QStringLiteral("DRINK001"), std::nullopt);
  // Differs from the mapped code in case alone and must stay without a picture.
  const std::int64_t lowerCase = userItem(QStringLiteral("drink001"), std::nullopt);
  const std::int64_t empty = userItem(QStringLiteral("DRINK002"), emptyFile);
  const std::int64_t missing = userItem(QStringLiteral("DRINK003"), folder.path() + QStringLiteral("/gone.jpg"));
  const std::int64_t own = userItem(QStringLiteral("DRINK004"), ownPicture);
  backfill();

  EXPECT_TRUE(item(users).imagePath);
  EXPECT_EQ(item(lowerCase).imagePath, std::nullopt);
  // A path is no proof of a picture: the zero-byte file here and the absent file below are both
  // replaced, while a readable picture of the shop's own is kept.
  EXPECT_NE(item(empty).imagePath, emptyFile);
  EXPECT_GT(QFileInfo(*item(missing).imagePath).size(), 0);
  EXPECT_EQ(item(own).imagePath, ownPicture);
}

}  // namespace
}  // namespace morvado::testing
