/*
 * Runs scanned codes through BarcodeScanService::resolve and checks which of its outcomes comes
 * back: found, not found or cancelled. A code is matched against the items in a real database, and
 * a plausible retail barcode that isn't there is looked up on a local HTTP server standing in for
 * Open Food Facts. A known product is handed to a prompt, whose answer decides whether an item is
 * created. The list of requests the server received shows when the network was left alone.
 */
#include "core/providers/provider_container.h"
#include "features/hardware/data/barcode_scan_service.h"
#include "support/fake_http_server.h"
#include "support/register_database.h"

#include <QObject>

#include <gtest/gtest.h>

namespace morvado::testing {
namespace {

const char* kProductBody =
    R"({"status":1,"product":{"product_name":" Parle-G Biscuits ","brands":"Parle","quantity":"250 g"}})";

// Plays a user who accepts the import and records what the prompt was shown. The product and
// category are taken by value, so they live in the coroutine itself; the two pointers must stay
// valid until the task has finished.
Task<std::optional<OffImportResult>> confirmAs(std::optional<OffProduct>* shown, std::int64_t* shownCategory,
                                                std::int64_t categoryId, OffProduct product) {
  *shown = product;
  *shownCategory = categoryId;
  // Name and price differ from what the server sends, which lets the test tell that the item is
  // built from the user's answer.
  co_return OffImportResult{.name = "Parle-G 250 g", .price = 25, .categoryId = categoryId, .unlimitedStock = true};
}

// The scan service on a real database, with Open Food Facts as a local server.
class BarcodeScanServiceTest : public RegisterDatabaseTest {
 protected:
  // The container gets the same database object the tests write to, so items added directly are
  // visible to the service. The server's address goes in through the preferences, before the first
  // resolve.
  BarcodeScanServiceTest() {
    auto overrides = folder.overrides();
    overrides.push_back(appDatabaseProvider.overrideWithValue(db));
    container = std::make_unique<ProviderContainer>(std::move(overrides));
    await(container->read(preferencesProvider)->setString("open_food_facts_base_url", server.baseUrl().toString()));
  }

  BarcodeResolveResult resolve(const QString& code, OffImportPrompt prompt = {}) {
    // Without a prompt of its own a test gets one that answers nullopt, as if the dialog had been
    // dismissed.
    if (!prompt) prompt = [](std::int64_t, OffProduct) -> Task<std::optional<OffImportResult>> { co_return std::nullopt; };
    return await(BarcodeScanService::resolve(code, &screen, container.get(), std::move(prompt)));
  }

  // Adds the item first and writes its code in a second step, as a plain update of the row.
  std::int64_t addCodedItem(const QString& code, bool active = true) {
    const std::int64_t id = addItem({.name = QStringLiteral("Tea"), .active = active});
    await(db->update(db->items(), ItemsCompanion{.code = std::optional<QString>(code)}, db->items().id.equals(id)));
    return id;
  }

  FakeHttpServer server;
  QObject screen;
  // Declared last and so destroyed first, while the screen and the server still exist.
  std::unique_ptr<ProviderContainer> container;
};

TEST_F(BarcodeScanServiceTest, CodesThatCannotBeRetailBarcodesNeverGoOnline) {
  // Letters and a dash, 7 digits, 15 digits, and nine characters of which the last is a letter:
  // wrong in kind or in length. The code comes back in the result as it was scanned.
  for (const char* code : {"ABC-1", "1234567", "123456789012345", "12345678a"}) {
    const BarcodeResolveResult result = resolve(code);
    ASSERT_TRUE(std::holds_alternative<BarcodeResolveNotFound>(result)) << code;
    EXPECT_EQ(std::get<BarcodeResolveNotFound>(result).code, code);
  }
  EXPECT_TRUE(std::holds_alternative<BarcodeResolveNotFound>(resolve("   ")));
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(BarcodeScanServiceTest, AnItemOfTheCatalogueIsFoundWithoutTheNetworkInactiveOrNot) {
  // The item is inactive and the scan has spaces around it; it is still found, so the code is
  // trimmed before the lookup and the active flag doesn't filter.
  const std::int64_t tea = addCodedItem("8901030865278", false);
  const BarcodeResolveResult result = resolve("  8901030865278 ");
  ASSERT_TRUE(std::holds_alternative<BarcodeResolveFound>(result));
  EXPECT_EQ(std::get<BarcodeResolveFound>(result).item.id, tea);
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(BarcodeScanServiceTest, AConfirmedProductBecomesAnItemOfScannedProducts) {
  server.respond("GET", "/api/v2/product/8901719110016.json", {.body = kProductBody});
  std::optional<OffProduct> shown;
  std::int64_t shownCategory = 0;
  // This lambda isn't a coroutine: it passes its captures to confirmAs as arguments and returns
  // that task, which then doesn't depend on the lambda object staying alive.
  auto confirm = [&shown, &shownCategory](std::int64_t categoryId, OffProduct product) {
    return confirmAs(&shown, &shownCategory, categoryId, std::move(product));
  };
  const BarcodeResolveResult result = resolve("8901719110016", confirm);
  ASSERT_TRUE(std::holds_alternative<BarcodeResolveFound>(result));
  const Item& item = std::get<BarcodeResolveFound>(result).item;
  // Stops here if the prompt was never asked, since the lines below dereference what it was shown.
  ASSERT_TRUE(shown);
  // The server's " Parle-G Biscuits " reaches the prompt without its outer spaces. It sends no
  // image, so the address is empty rather than a blank string.
  EXPECT_EQ(shown->name, "Parle-G Biscuits");
  EXPECT_EQ(shown->brand, "Parle");
  EXPECT_EQ(shown->imageUrl, std::nullopt);
  EXPECT_EQ(item.code, QString("8901719110016"));
  EXPECT_EQ(item.name, "Parle-G 250 g");
  EXPECT_EQ(item.price, 25);
  EXPECT_EQ(item.categoryId, shownCategory);
  EXPECT_TRUE(item.unlimitedStock);
  EXPECT_EQ(item.imagePath, std::nullopt);
  EXPECT_EQ(item.sellUnit, "NOS");
  EXPECT_EQ(item.sortOrder, 0);
  EXPECT_EQ(await(BarcodeScanService::getOrCreateScannedCategory(db)), shownCategory) << "one category, reused";
}

TEST_F(BarcodeScanServiceTest, ADismissedImportIsCancelledAndAnItemMadeMeanwhileIsTaken) {
  server.respond("GET", "/api/v2/product/8901719110016.json", {.body = kProductBody});
  // Uses the default prompt, which declines. The category has to exist before the prompt because
  // its id is passed along, so declining leaves it behind.
  EXPECT_TRUE(std::holds_alternative<BarcodeResolveCancelled>(resolve("8901719110016")));
  EXPECT_EQ(countRows("categories"), 1) << "the category stays";

  const std::int64_t items = countRows("items");
  std::int64_t madeMeanwhile = 0;
  // Adds an item with the same code before answering, so by the time the answer arrives the code
  // is taken. The inner lambda captures nothing and gets the id as a parameter, because its
  // temporary object is gone before the task ends.
  auto confirmLate = [this, &madeMeanwhile](std::int64_t categoryId, OffProduct) {
    // Someone adds the item while the dialog is open.
    madeMeanwhile = addCodedItem("8901719110016");
    return [](std::int64_t id) -> Task<std::optional<OffImportResult>> {
      co_return OffImportResult{.name = "Parle-G", .price = 10, .categoryId = id};
    }(categoryId);
  };
  const BarcodeResolveResult result = resolve("8901719110016", confirmLate);
  ASSERT_TRUE(std::holds_alternative<BarcodeResolveFound>(result));
  EXPECT_EQ(std::get<BarcodeResolveFound>(result).item.id, madeMeanwhile);
  // One more item, the one added meanwhile. The code is looked up again after the answer, and the
  // confirmed "Parle-G" at 10 isn't inserted as a duplicate.
  EXPECT_EQ(countRows("items"), items + 1);
}

TEST_F(BarcodeScanServiceTest, AProductTheServiceDoesNotKnowIsNotFound) {
  server.respond("GET", "/api/v2/product/8901719110016.json", {.body = R"({"status":0})"});
  const BarcodeResolveResult result = resolve("8901719110016");
  // The default prompt would have turned this into a cancelled result, so not found also shows
  // that the user wasn't asked.
  ASSERT_TRUE(std::holds_alternative<BarcodeResolveNotFound>(result));
  EXPECT_EQ(server.requests().size(), 1u);
}

}  // namespace
}  // namespace morvado::testing
