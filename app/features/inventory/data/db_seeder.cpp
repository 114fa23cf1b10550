#include "features/inventory/data/db_seeder.h"

#include "core/database/generated/categories_table.h"
#include "core/database/generated/items_table.h"
#include "features/inventory/data/business_type_choices.h"

namespace morvado {

namespace {

struct SampleItem {
  QString name;
  double price;
};

// One category named after the kind, with three everyday lines.
std::vector<SampleItem> sampleItemsOf(BusinessType type) {
  switch (type) {
    case BusinessType::restaurant: return {{"Masala Dosa", 80}, {"Filter Coffee", 30}, {"Veg Meals", 120}};
    case BusinessType::bakery: return {{"Veg Puff", 25}, {"Milk Bread", 45}, {"Black Forest Cake (500 g)", 350}};
    case BusinessType::crackers: return {{"Sparklers (10 pcs)", 60}, {"Flower Pots (10 pcs)", 150}, {"Family Gift Box", 1200}};
    case BusinessType::retail: return {{"Toned Milk 500 ml", 27}, {"Basmati Rice 1 kg", 140}, {"Dish Wash Bar", 20}};
    case BusinessType::vegetable: return {{"Tomato (kg)", 40}, {"Onion (kg)", 35}, {"Coriander Bunch", 10}};
    case BusinessType::nonVeg: return {{"Chicken (kg)", 240}, {"Mutton (kg)", 750}, {"Seer Fish (kg)", 900}};
    case BusinessType::textile: return {{"Cotton Fabric (m)", 120}, {"Silk Saree", 2500}, {"Kurta", 650}};
    case BusinessType::stationery: return {{"Ball Pen", 10}, {"Notebook 200 pages", 60}, {"A4 Paper Ream", 280}};
    case BusinessType::fancy: return {{"Gift Wrap Sheet", 15}, {"Photo Frame", 250}, {"Party Balloons (20 pcs)", 80}};
    case BusinessType::florist: return {{"Rose Bouquet", 450}, {"Jasmine Garland (m)", 60}, {"Potted Money Plant", 180}};
    case BusinessType::mobile: return {{"Phone Charger", 450}, {"Tempered Glass", 150}, {"Earphones", 399}};
    case BusinessType::electrical: return {{"LED Bulb 9 W", 110}, {"Switch 6 A", 35}, {"Copper Wire 1.5 mm (m)", 22}};
    case BusinessType::tiles: return {{"Floor Tile 2x2 (box)", 1450}, {"Wall Tile 1x1.5 (box)", 980}, {"Tile Adhesive 20 kg", 520}};
    case BusinessType::showroom: return {{"Office Chair", 4500}, {"Study Table", 6500}, {"Ceiling Fan", 2800}};
    case BusinessType::jewellery: return {{"Silver Anklet", 1800}, {"Gold Stud Earrings", 12500}, {"Fashion Necklace", 450}};
    case BusinessType::pharmacy: return {{"Paracetamol 500 mg (strip)", 30}, {"Cough Syrup 100 ml", 95}, {"Bandage Roll", 40}};
    case BusinessType::service: return {{"Service Charge", 300}, {"AMC Visit", 1500}, {"Labour (hour)", 250}};
  }
  return {};
}

QString categoryNameOf(BusinessType type) {
  for (const auto& choice : businessTypeChoices()) {
    if (choice.type == type) return choice.label;
  }
  return QStringLiteral("General");
}

Task<void> seedIfEmpty(Transaction tx, std::shared_ptr<AppDatabase> database, QString category,
                       std::vector<SampleItem> items) {
  Task<std::vector<Category>> reading = tx.select(database->categories()).limit(1).get();
  const std::vector<Category> existing = co_await std::move(reading);
  if (!existing.empty()) co_return;
  const std::int64_t categoryId = co_await tx.insert(database->categories(), CategoriesCompanion::insert(category));
  for (const SampleItem& item : items) {
    co_await tx.insert(database->items(), ItemsCompanion::insert(item.name, categoryId, item.price));
  }
}

}  // namespace

Task<bool> DbSeeder::isInventoryEmpty() const {
  auto database = database_;
  Task<std::vector<Category>> reading = database->select(database->categories()).limit(1).get();
  std::vector<Category> categories = co_await std::move(reading);
  co_return categories.empty();
}

Task<void> DbSeeder::seed(BusinessType type) const {
  auto database = database_;
  const QString category = categoryNameOf(type);
  std::vector<SampleItem> items = sampleItemsOf(type);
  // Checked inside the transaction, so two seeds never both write.
  Task<void> seeding = database->transaction([database, category, items](Transaction tx) -> Task<void> {
    return seedIfEmpty(tx, database, category, items);
  });
  co_await std::move(seeding);
}

Task<void> ItemSampleImages::backfillSampleItems(std::shared_ptr<AppDatabase>) { co_return; }

}  // namespace morvado
