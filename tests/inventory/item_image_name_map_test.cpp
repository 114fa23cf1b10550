/*
 * Pins the observable results of the item picture catalogue and of the name matching built on it.
 * Catalogue entries supply ids, keywords and asset paths; ranking turns an item name and optional
 * category into scored ids, and the suggestion and resolve calls then drop candidates under 40
 * points. Scores and winning ids are compared exactly, so a change to keywords or point values can
 * fail tests here even when the matching code is untouched.
 */
#include "features/inventory/data/item_image_catalog.h"
#include "features/inventory/data/item_image_name_map.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace morvado::testing {
namespace {

// Returns nullopt for an id that was not ranked, so a missing candidate shows up as a failed
// comparison and cannot be confused with a score of 0.
std::optional<int> scoreOf(const std::vector<RankedImage>& ranked, const QString& id) {
  for (const RankedImage& candidate : ranked) {
    if (candidate.id == id) return candidate.score;
  }
  return std::nullopt;
}

TEST(ItemImageCatalogTest, TheShippedCatalogueKeepsItsShape) {
  const std::vector<ItemImageSuggestion>& entries = ItemImageCatalog::entries();
  // The ranking tests below pass 472 as their limit so that no candidate is cut off; if the
  // catalogue grows, raise those limits along with this count.
  ASSERT_EQ(entries.size(), 472U);
  std::set<QString> ids;
  for (const ItemImageSuggestion& entry : entries) {
    EXPECT_TRUE(ids.insert(entry.id).second) << entry.id.toStdString();
    EXPECT_GE(entry.keywords.size(), 2) << entry.id.toStdString();
    EXPECT_LE(entry.keywords.size(), 18) << entry.id.toStdString();
    // The replacement edits the string in place, hence the copy of the const entry's id. For
    // orange_juice the keywords must contain "orange juice".
    QString spaced = entry.id;
    EXPECT_TRUE(entry.keywords.contains(spaced.replace(u'_', u' '))) << entry.id.toStdString();
    // Keywords must already be in normalized form: one with capitals or punctuation would differ
    // from its normalized self and fail here.
    for (const QString& keyword : entry.keywords) EXPECT_EQ(keyword, ItemImageNameMap::normalize(keyword));
    EXPECT_EQ(entry.assetPath, ItemImageCatalog::assetPathForId(entry.id));
    EXPECT_FALSE(entry.imageUrl.has_value());
  }
  EXPECT_EQ(ItemImageCatalog::suggestionById(QStringLiteral("chips"))->label, QStringLiteral("Potato chips"));
  EXPECT_EQ(ItemImageCatalog::suggestionById(QStringLiteral("orange_juice"))->label, QStringLiteral("Orange juice"));
  EXPECT_EQ(ItemImageCatalog::suggestionById(QStringLiteral("chicken_65"))->label, QStringLiteral("Chicken 65"));
}

TEST(ItemImageCatalogTest, EveryEntryHasItsDrawnPicture) {
  for (const ItemImageSuggestion& entry : ItemImageCatalog::entries()) {
    // The ":/" prefix reads from the Qt resources compiled into the binary. The image is null if
    // the file is absent there or if Qt cannot decode it.
    QImage picture(QStringLiteral(":/") + *entry.assetPath);
    EXPECT_FALSE(picture.isNull()) << entry.assetPath->toStdString();
  }
}

TEST(ItemImageCatalogTest, AssetPathsAndLookUpsByExactId) {
  EXPECT_EQ(ItemImageCatalog::assetPathForId(QStringLiteral("water")), QStringLiteral("assets/item_samples/water.jpg"));
  // The path is built from the id alone, without checking that such an entry exists, and the space
  // is kept.
  EXPECT_EQ(ItemImageCatalog::assetPathForId(QStringLiteral("no such")), QStringLiteral("assets/item_samples/no such.jpg"));
  EXPECT_FALSE(ItemImageCatalog::suggestionById(QStringLiteral("Water")).has_value());
  EXPECT_EQ(ItemImageCatalog::suggestionById(QStringLiteral("water"))->label, QStringLiteral("Water bottle"));
}

TEST(ItemImageNameMapTest, Normalizes) {
  EXPECT_EQ(ItemImageNameMap::normalize(QStringLiteral("Masala Dosa (Large)!")), QStringLiteral("masala dosa large"));
  // The accented letter is dropped, not folded to a plain "e".
  EXPECT_EQ(ItemImageNameMap::normalize(QStringLiteral("Café")), QStringLiteral("caf"));
  EXPECT_EQ(ItemImageNameMap::normalize(QStringLiteral("  \t ")), QString());
}

TEST(ItemImageNameMapTest, TheAliasTableKeepsTheLastEntryThatListsAKeyword) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"tea", "masala_chai"},   {"chai", "masala_chai"}, {"coffee", "coffee_powder"}, {"dosa", "uttapam"},
      {"soda", "soda_bottle"},  {"juice", "fruit_juice_box"}, {"rice", "rice_bag"},  {"masala", "masala_powder"},
      {"water", "water"},       {"orange", "orange"},
  };
  for (const auto& [keyword, id] : cases) {
    // A keyword absent from the table yields an empty string, which fails against the expected id.
    EXPECT_EQ(ItemImageNameMap::aliases().value(QString::fromLatin1(keyword)), QString::fromLatin1(id)) << keyword;
  }
}

struct BestMatchCase {
  const char* name;
  std::optional<QString> category;
  const char* id;
  int score;
};

TEST(ItemImageNameMapTest, RanksTheNamedExamples) {
  // An exact keyword hit scores 1000 with or without a category. In the last case lassi wins with
  // 85, one point ahead of the 84 that chips and salt get for the same name further down.
  const std::vector<BestMatchCase> cases = {
      {"Tea", std::nullopt, "masala_chai", 1000},
      {"Coffee", std::nullopt, "coffee_powder", 1000},
      {"Dosa", QStringLiteral("Breakfast"), "uttapam", 1000},
      {"Masala Dosa", std::nullopt, "dosa_masala", 1000},
      {"Ghee Roast", QStringLiteral("Dosa"), "dosa_ghee", 1000},
      {"Lays Classic Salted", std::nullopt, "lassi", 85},
  };
  for (const BestMatchCase& example : cases) {
    const std::vector<RankedImage> ranked =
        ItemImageNameMap::rank(QString::fromUtf8(example.name), example.category, ItemImageCatalog::kDefaultLimit);
    // Stops the test before front() is called on an empty vector, which would be undefined
    // behaviour.
    ASSERT_FALSE(ranked.empty()) << example.name;
    EXPECT_EQ(ranked.front(), (RankedImage{QString::fromLatin1(example.id), example.score})) << example.name;
  }
}

TEST(ItemImageNameMapTest, AnAliasGivesOneSuggestionOnly) {
  // The limit leaves room for eight, so the single result comes from the alias match and not from
  // the limit.
  const std::vector<ItemImageSuggestion> offered = ItemImageNameMap::suggestionsFor(QStringLiteral("Tea"), std::nullopt, 8);
  ASSERT_EQ(offered.size(), 1U);
  EXPECT_EQ(offered.front().id, QStringLiteral("masala_chai"));
}

TEST(ItemImageNameMapTest, PhraseAndWordPointsAsWritten) {
  const std::vector<RankedImage> coke = ItemImageNameMap::rank(QStringLiteral("Coke 500ml"), std::nullopt, 472);
  EXPECT_EQ(scoreOf(coke, QStringLiteral("cola")), 84);
  const std::vector<RankedImage> lays = ItemImageNameMap::rank(QStringLiteral("Lays Classic Salted"), std::nullopt, 472);
  EXPECT_EQ(scoreOf(lays, QStringLiteral("chips")), 84);
  EXPECT_EQ(scoreOf(lays, QStringLiteral("salt")), 84);
}

TEST(ItemImageNameMapTest, ACategoryAloneGivesBoostsBelowTheThreshold) {
  const std::vector<RankedImage> drinks = ItemImageNameMap::rank(QString(), QStringLiteral("Drinks"), 472);
  ASSERT_FALSE(drinks.empty());
  for (const RankedImage& candidate : drinks) EXPECT_EQ(candidate.score, 15) << candidate.id.toStdString();
  EXPECT_TRUE(scoreOf(drinks, QStringLiteral("steak")).has_value());
  // Ranking keeps these 15-point candidates, but suggestions drop them for being under 40.
  EXPECT_TRUE(ItemImageNameMap::suggestionsFor(QString(), QStringLiteral("Drinks"), 8).empty());
  EXPECT_TRUE(ItemImageNameMap::rank(QString(), std::nullopt, 8).empty());
  // A blank name counts as no name, and an empty category string behaves like nullopt.
  EXPECT_TRUE(ItemImageNameMap::rank(QStringLiteral("  "), QString(), 8).empty());
}

TEST(ItemImageNameMapTest, TheBestMatchNeedsFortyPoints) {
  // Two category boosts, 24 and 15, make 39; one matching word of four, 18 (17.5 rounded up), and 22 make 40.
  const QString at39 = QStringLiteral("qq");
  // The three filler words dilute the match: only pomfret counts, one word in four. Changing the
  // number of words changes the score.
  const QString at40 = QStringLiteral("qq xq qx pomfret");
  EXPECT_EQ(ItemImageNameMap::rank(at39, QStringLiteral("Non sabji"), 1).front(),
            (RankedImage{QStringLiteral("chilli_chicken"), 39}));
  // Ranking still reports the 39-point candidate; only resolving refuses it. The 40-point case
  // below shows that the threshold is inclusive.
  EXPECT_FALSE(ItemImageNameMap::resolveImageId(at39, QStringLiteral("Non sabji")).has_value());
  EXPECT_EQ(ItemImageNameMap::rank(at40, QStringLiteral("Fish"), 1).front(),
            (RankedImage{QStringLiteral("pomfret_fry"), 40}));
  EXPECT_EQ(ItemImageNameMap::resolveImageId(at40, QStringLiteral("Fish")), QStringLiteral("pomfret_fry"));
}

TEST(ItemImageNameMapTest, TheLimitComesBeforeTheScoreFilter) {
  const std::vector<RankedImage> many = ItemImageNameMap::rank(QStringLiteral("chicken"), std::nullopt, 472);
  // Several candidates must reach 40 points, otherwise a single suggestion below could come from a
  // lack of matches instead of the limit of 1.
  ASSERT_GT(std::count_if(many.begin(), many.end(), [](const RankedImage& c) { return c.score >= 40; }), 1);
  EXPECT_EQ(ItemImageNameMap::suggestionsFor(QStringLiteral("chicken"), std::nullopt, 1).size(), 1U);
}

}  // namespace
}  // namespace morvado::testing
