/*
 * Keeps wholesale prices as one JSON object in a preference and chooses between them and an item's
 * own price. Reads and writes load the preferences and parse the whole object; a write then
 * changes one entry, stores the text and tells the listeners. The public methods pass the shared
 * state to static coroutines, and the provider at the end listens for writes so that its map is
 * fetched again.
 */
#include "features/inventory/data/item_price_tier_service.h"

#include "core/logging/app_log.h"
#include "core/utils/json_text.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

namespace morvado {

namespace {

using Json = nlohmann::ordered_json;

// The stored object; anything else (absent, blank, broken, an array) is an empty one.
Json readWholesaleMap(const Preferences& preferences) {
  std::optional<QString> stored;
  try {
    stored = preferences.getString(QString::fromLatin1(kWholesalePricesKey));
  } catch (const PreferenceTypeError&) {
    return Json::object();
  }
  if (!stored || stored->trimmed().isEmpty()) return Json::object();
  // With exceptions turned off, broken text parses to a discarded value, which is not an object
  // and so ends as the empty one.
  Json json = Json::parse(stored->toStdString(), nullptr, false);
  return json.is_object() ? json : Json::object();
}

// A number as stored, or a text that reads as a finite number.
std::optional<double> priceOf(const Json& value) {
  // A stored number passes even when it is 0 or negative; resolve and readAll make their own test
  // for a price above 0.
  if (value.is_number()) return value.get<double>();
  if (value.is_string()) {
    bool parsed = false;
    // "80.5" gives 80.5, while "abc" fails to parse and "inf" parses but is stopped by the finite
    // test.
    const double price = QString::fromStdString(value.get<std::string>()).toDouble(&parsed);
    if (parsed && std::isfinite(price)) return price;
  }
  return std::nullopt;
}

}  // namespace

ItemPriceTierService::ItemPriceTierService(std::shared_ptr<Preferences> preferences)
    : shared_(std::make_shared<Shared>()) {
  shared_->preferences = std::move(preferences);
}

Task<std::optional<double>> ItemPriceTierService::getWholesalePrice(std::int64_t itemId) const {
  // The coroutine holds its own shared_ptr instead of `this`, so a suspended read outlives the
  // service that started it.
  return readPrice(shared_, itemId);
}

Task<void> ItemPriceTierService::setWholesalePrice(std::int64_t itemId, std::optional<double> price) const {
  return writePrice(shared_, itemId, price);
}

Task<double> ItemPriceTierService::resolveUnitPrice(Item item, BillingPriceMode mode) const {
  return resolve(shared_, std::move(item), mode);
}

Task<WholesalePrices> ItemPriceTierService::allWholesalePrices() const { return readAll(shared_); }

Subscription ItemPriceTierService::listenToChanges(std::function<void(const int&)> listener) const {
  return shared_->changed.listen(std::move(listener));
}

Task<std::optional<double>> ItemPriceTierService::readPrice(std::shared_ptr<Shared> shared, std::int64_t itemId) {
  co_await shared->preferences->load();
  const Json prices = readWholesaleMap(*shared->preferences);
  const auto found = prices.find(std::to_string(itemId));
  co_return found == prices.end() ? std::nullopt : priceOf(*found);
}

Task<double> ItemPriceTierService::resolve(std::shared_ptr<Shared> shared, Item item, BillingPriceMode mode) {
  // Other modes answer from the item at once, without loading the preferences.
  if (mode != BillingPriceMode::wholesale) co_return item.price;
  Task<std::optional<double>> reading = readPrice(std::move(shared), item.id);
  const std::optional<double> wholesale = co_await std::move(reading);
  // With an item price of 100, a stored 80 gives 80, and a stored 0 or no entry gives 100.
  co_return wholesale&&* wholesale > 0 ? *wholesale : item.price;
}

Task<void> ItemPriceTierService::writePrice(std::shared_ptr<Shared> shared, std::int64_t itemId,
                                            std::optional<double> price) {
  co_await shared->preferences->load();
  Json prices = readWholesaleMap(*shared->preferences);
  const std::string key = std::to_string(itemId);
  // NaN and infinity count as no price and remove the entry; JSON has no number for them.
  if (price && std::isfinite(*price) && *price > 0) {
    prices[key] = *price;
  } else {
    prices.erase(key);
  }
  const bool written =
      co_await shared->preferences->setString(QString::fromLatin1(kWholesalePricesKey), jsonText(prices));
  // Listeners are told before a failed write is thrown, because the new price applies for this run
  // either way.
  shared->changed.publish(++shared->changes);
  if (!written) throw std::runtime_error("The wholesale price could not be saved.");
}

Task<WholesalePrices> ItemPriceTierService::readAll(std::shared_ptr<Shared> shared) {
  co_await shared->preferences->load();
  WholesalePrices all;
  const Json prices = readWholesaleMap(*shared->preferences);
  for (const auto& [key, value] : prices.items()) {
    bool isInteger = false;
    const qint64 itemId = QString::fromStdString(key).toLongLong(&isInteger);
    const std::optional<double> price = priceOf(value);
    // Two keys can read as the same id, such as "12" and "012"; emplace keeps the one that comes
    // first in the object.
    if (isInteger && price && *price > 0) all.emplace(itemId, *price);
  }
  co_return all;
}

const Provider<std::shared_ptr<ItemPriceTierService>> itemPriceTierServiceProvider{
    "itemPriceTierServiceProvider",
    [](Ref& ref) { return std::make_shared<ItemPriceTierService>(ref.read(preferencesProvider)); }};

const FutureProvider<WholesalePrices> wholesalePricesProvider{
    "wholesalePricesProvider", [](Ref& ref) {
      std::shared_ptr<ItemPriceTierService> tiers = ref.watch(itemPriceTierServiceProvider);
      // Listening starts before the prices are read, so a write during the read still invalidates
      // the result. Without the cancel in onDispose, each rerun would leave another listener
      // behind.
      auto changes = std::make_shared<Subscription>(tiers->listenToChanges(
          [&container = ref.container()](const int&) { container.invalidate(wholesalePricesProvider); }));
      ref.onDispose([changes] { changes->cancel(); });
      return tiers->allWholesalePrices();
    }};

}  // namespace morvado
