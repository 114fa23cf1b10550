/*
 * Scores each catalogue picture against an item's name and category and picks the best. rank
 * normalises the input, tries an exact keyword lookup first, and otherwise adds a text score from
 * itemScore to a category score from categoryBoost, then sorts and cuts. suggestionsFor and
 * resolveImageId both build on rank and drop what lies below kMinScore. The alias table and the
 * category rules are statics built on first use.
 */
#include "features/inventory/data/item_image_name_map.h"

#include "features/inventory/data/item_image_catalog.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace morvado {

namespace {

constexpr int kAliasScore = 1000;
// Above the keyword score, so a name equal to the picture's own id beats a name equal to one of
// its keywords.
constexpr int kIdScore = 1200;
constexpr int kKeywordScore = 1000;
constexpr int kWholePhraseScore = 900;

// If appliesTo accepts the normalised category, a picture whose id contains one or more of idWords
// gets the points once, however many of the words it contains.
struct CategoryRule {
  std::function<bool(const QString&)> appliesTo;
  QStringList idWords;
  int points;
};

bool containsAny(const QString& text, std::initializer_list<const char*> parts) {
  return std::any_of(parts.begin(), parts.end(), [&](const char* part) { return text.contains(QLatin1String(part)); });
}

std::function<bool(const QString&)> categoryHasAny(std::initializer_list<const char*> parts) {
  // The parts are copied into a list because the returned function outlives the initializer list
  // it was made from.
  const QStringList list = [&] {
    QStringList texts;
    for (const char* part : parts) texts.append(QString::fromLatin1(part));
    return texts;
  }();
  return [list](const QString& category) {
    return std::any_of(list.begin(), list.end(), [&](const QString& part) { return category.contains(part); });
  };
}

// Parts and words are matched as plain substrings of lower-case text, so they must be written in
// lower case. Category parts may hold spaces but no punctuation, since normalize has removed it:
// "Fast-Food" arrives as "fast food". Id words use underscores, as in "ice_cream".
const std::vector<CategoryRule>& categoryRules() {
  static const std::vector<CategoryRule> rules = [] {
    auto words = [](const char* list) { return QString::fromLatin1(list).split(u'|'); };
    return std::vector<CategoryRule>{
        {categoryHasAny({"dosa"}), words("dosa"), 25},
        {categoryHasAny({"idli"}), words("idli"), 25},
        {categoryHasAny({"biryani"}), words("biryani"), 25},
        {categoryHasAny({"vada"}), words("vada"), 25},
        {categoryHasAny({"kerala", "breakfast"}), words("puttu|idiyappam|appam|parotta"), 20},
        {categoryHasAny({"drink"}), words("drink|coffee|tea|lassi|juice|water|coconut|chai|milk|buttermilk"), 15},
        {categoryHasAny({"snack"}), words("samosa|pakora|bajji|bonda|puri|murukku|mixture|vada|snack|chip"), 15},
        {categoryHasAny({"sweet", "dessert"}),
         words("jamun|jalebi|laddu|halwa|payasam|kesari|barfi|sweet|cake|ice_cream|dessert"), 15},
        {categoryHasAny({"north", "punjabi"}),
         words("naan|roti|paratha|kulcha|chole|rajma|dal_makhani|kadai|rogan|keema|tandoor|tikka|bharta|kofta"), 18},
        {categoryHasAny({"fish", "seafood", "meen"}),
         words("fish|prawn|crab|lobster|squid|salmon|tuna|pomfret|surmai|bangda|ikan|seafood|meen"), 22},
        {categoryHasAny({"non", "chicken", "mutton"}),
         words("chicken|mutton|beef|pork|lamb|egg|duck|bacon|ham|sausage|kebab|65|manchurian"), 15},
        {categoryHasAny({"indonesian", "indonesia"}),
         words("nasi|mie|rendang|satay|soto|bakso|gado|ayam|ikan|tempeh|lumpia|gudeg|rawon|sambal"), 22},
        {categoryHasAny({"western", "fast food"}),
         words("burger|pizza|fries|hot_dog|steak|taco|burrito|ramen|sushi|sandwich|nugget|wings"), 15},
        {categoryHasAny({"grocery", "kirana", "provision"}),
         words("rice|atta|sugar|salt|cooking_oil|dal|bread|eggs_tray|vegetable|fruit|soap|detergent|shampoo|"
               "toothpaste|biscuit|masala|honey|peanut|generic_grocery"),
         22},
        {categoryHasAny({"vegetable", "veg ", "sabzi", "sabji"}),
         words("vegetable|onion|potato|tomato|carrot|cabbage|cauliflower|capsicum|chilli|brinjal|okra|beans|peas|"
               "cucumber|gourd|pumpkin|beet|radish|spinach|coriander|mint|curry_leaves|corn|drumstick|mushroom|"
               "ginger|garlic|lemon|produce"),
         24},
        {categoryHasAny({"fruit", "pazham"}),
         words("fruit|apple|banana|orange|mango|grapes|papaya|watermelon|melon|pomegranate|pineapple|guava|sapota|"
               "coconut|lime|jackfruit|berry|kiwi|avocado|dates|lychee|cherry|plum|fig"),
         24},
        {categoryHasAny({"medicine", "pharma", "medical", "tablet"}),
         words("medicine|tablet|capsule|syrup|ointment|drops|bandage|thermometer|sanitizer|vitamin|injection|"
               "generic_medicine"),
         22},
        {[](const QString& c) {
           return containsAny(c, {"stationery", "stationary"}) || (c.contains(u"office") && c.contains(u"supply"));
         },
         words("pen|pencil|marker|notebook|register|paper|stapler|tape|glue|scissor|calculator|eraser|ruler|"
               "stationery|envelope|folder|clipboard|crayon|compass|stamp|duster|battery"),
         24},
        {[](const QString& c) { return c.contains(u"school") && containsAny(c, {"supply", "item"}); },
         words("pen|pencil|notebook|eraser|sharpener|ruler|crayon|geometry|compass|chart|sketch|water_colour|"
               "stationery"),
         22},
    };
  }();
  return rules;
}

// Rules add up: for the category "fruit drink", an id containing "coconut" gets 15 from the drink
// rule and 24 from the fruit rule, 39 in all. The largest single rule gives 25, below kMinScore,
// so without any text score a picture is offered only when several rules agree.
int categoryBoost(const QString& id, const QString& category) {
  int points = 0;
  for (const CategoryRule& rule : categoryRules()) {
    if (!rule.appliesTo(category)) continue;
    if (std::any_of(rule.idWords.begin(), rule.idWords.end(), [&](const QString& word) { return id.contains(word); })) {
      points += rule.points;
    }
  }
  return points;
}

QStringList wordsOf(const QString& text) {
  QStringList kept;
  for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
    // One-letter words are left out because wordPoints tests containment, and a single letter is
    // contained in a great many words.
    if (word.size() >= 2) kept.append(word);
  }
  return kept;
}

// Gives up to 70 points for the share of the name's words found in the keyword, in any order.
// "dosa butter masala" against "masala dosa" finds 2 of 3 words, so 47 points; 1 of 2 gives 35,
// which alone is below kMinScore.
int wordPoints(const QStringList& nameWords, const QString& keyword) {
  if (nameWords.isEmpty()) return 0;
  const QStringList keywordWords = wordsOf(keyword);
  int count = 0;
  for (const QString& t : nameWords) {
    // Containment counts in both directions, so "tomatoes" matches "tomato" and the reverse.
    const bool found = std::any_of(keywordWords.begin(), keywordWords.end(),
                                   [&](const QString& u) { return t == u || u.contains(t) || t.contains(u); });
    if (found) ++count;
  }
  if (count == 0) return 0;
  return static_cast<int>(std::lround(70.0 * count / static_cast<double>(nameWords.size())));
}

// Expects a name that is not empty. Equality is tested first, since equal texts also contain each
// other. With the keyword "masala dosa", the text "special masala dosa breakfast" gives 80 + 11 =
// 91, while the bare name "dosa" gives 60 + 4 = 64. The caps hold these two cases to 120 and 90.
int phrasePoints(const QString& name, const QString& withCategory, const QString& keyword) {
  if (withCategory == keyword) return kWholePhraseScore;
  if (withCategory.contains(keyword)) return 80 + std::min<int>(static_cast<int>(keyword.size()), 40);
  if (keyword.contains(name)) return 60 + std::min<int>(static_cast<int>(name.size()), 30);
  return 0;
}

int itemScore(const ItemImageSuggestion& entry, const QString& name, const QString& withCategory,
              const QStringList& nameWords) {
  // Without this, an empty name would count as contained in each keyword and earn 60 points from
  // phrasePoints. Such an item is ranked by its category alone.
  if (name.isEmpty()) return 0;
  // A copy, because replace below changes the text in place.
  QString idText = entry.id;
  if (name == ItemImageNameMap::normalize(idText.replace(u'_', u' '))) return kIdScore;
  int best = 0;
  for (const QString& raw : entry.keywords) {
    const QString keyword = ItemImageNameMap::normalize(raw);
    if (keyword.isEmpty()) continue;
    if (name == keyword) return kKeywordScore;
    // Keeps the best keyword instead of a sum, so a picture gains nothing from merely listing more
    // keywords.
    best = std::max({best, phrasePoints(name, withCategory, keyword), wordPoints(nameWords, keyword)});
  }
  return best;
}

}  // namespace

QString ItemImageNameMap::normalize(const QString& text) {
  const QString lower = text.toLower().trimmed();
  QString kept;
  kept.reserve(lower.size());
  // A run of other characters is only remembered, and becomes one space when the next word
  // character arrives. This leaves no space at either end: "Idli-Vada (2 pcs)" gives "idli vada 2
  // pcs".
  bool pendingSpace = false;
  for (const QChar ch : lower) {
    const bool wordChar = (ch >= u'a' && ch <= u'z') || (ch >= u'0' && ch <= u'9');
    if (!wordChar) {
      pendingSpace = true;
      continue;
    }
    if (pendingSpace && !kept.isEmpty()) kept.append(u' ');
    pendingSpace = false;
    kept.append(ch);
  }
  return kept;
}

const QHash<QString, QString>& ItemImageNameMap::aliases() {
  static const QHash<QString, QString> table = [] {
    QHash<QString, QString> byKeyword;
    for (const ItemImageSuggestion& entry : ItemImageCatalog::entries()) {
      // Keys are the keywords as the catalogue spells them. rank looks up a normalised name, so a
      // keyword with capitals or punctuation is not found here but can still match through
      // itemScore, which normalises it.
      for (const QString& keyword : entry.keywords) byKeyword.insert(keyword, entry.id);
    }
    return byKeyword;
  }();
  return table;
}

std::vector<RankedImage> ItemImageNameMap::rank(const QString& itemName, const std::optional<QString>& categoryName,
                                                int limit) {
  const QString category = categoryName.value_or(QString());
  const QString name = normalize(itemName);
  const QString withCategory = normalize(itemName + u' ' + category);
  if (name.isEmpty() && category.isEmpty()) return {};
  // An exact keyword ends the search with a single result: the category adds nothing and limit is
  // not applied.
  if (const auto alias = aliases().constFind(name); alias != aliases().constEnd()) {
    return {RankedImage{*alias, kAliasScore}};
  }
  const QString normalizedCategory = normalize(category);
  const QStringList nameWords = wordsOf(name);
  std::vector<RankedImage> kept;
  for (const ItemImageSuggestion& entry : ItemImageCatalog::entries()) {
    int score = itemScore(entry, name, withCategory, nameWords);
    if (!normalizedCategory.isEmpty()) score += categoryBoost(entry.id, normalizedCategory);
    if (score > 0) kept.push_back({entry.id, score});
  }
  // The sort must be stable, as that is what keeps catalogue order among equal scores.
  std::stable_sort(kept.begin(), kept.end(), [](const RankedImage& a, const RankedImage& b) { return a.score > b.score; });
  // A negative limit means no cap.
  if (limit >= 0 && kept.size() > static_cast<std::size_t>(limit)) kept.resize(static_cast<std::size_t>(limit));
  return kept;
}

std::vector<ItemImageSuggestion> ItemImageNameMap::suggestionsFor(const QString& itemName,
                                                                  const std::optional<QString>& categoryName,
                                                                  int limit) {
  std::vector<ItemImageSuggestion> offered;
  for (const RankedImage& candidate : rank(itemName, categoryName, limit)) {
    // Filtering after the cut loses no candidate, because the list is sorted and whatever was cut
    // scored no higher than what stayed.
    if (candidate.score < kMinScore) continue;
    if (std::optional<ItemImageSuggestion> entry = ItemImageCatalog::suggestionById(candidate.id)) {
      offered.push_back(std::move(*entry));
    }
  }
  return offered;
}

std::optional<QString> ItemImageNameMap::resolveImageId(const QString& itemName,
                                                        const std::optional<QString>& categoryName) {
  const std::vector<RankedImage> best = rank(itemName, categoryName, 1);
  if (best.empty() || best.front().score < kMinScore) return std::nullopt;
  return best.front().id;
}

}  // namespace morvado
