/*
 * Drives the barcode lookup over a local HTTP server, and the dialog that turns a found product
 * into an import result. The fixture stores the server's address in the preferences, so a lookup
 * runs through the container and the API to the fake server, whose recorded requests can then be
 * counted and inspected. Answers have to be registered before the lookup that asks for them. The
 * confirmation rules are first checked through a static function without a window, then once more
 * by pressing Enter in a shown dialog.
 */
#include "features/hardware/data/open_food_facts_api.h"
#include "features/inventory/presentation/off_product_import_dialog.h"

#include "core/database/app_database.h"
#include "core/providers/provider_container.h"
#include "support/fake_http_server.h"
#include "support/register_database.h"
#include "support/wait_until.h"

#include <QTest>

#include <gtest/gtest.h>

namespace morvado::testing {
namespace {

// Open Food Facts as a local server behind the preference.
class OffProductImportTest : public RegisterDatabaseTest {
 protected:
  // The database override has to be in the list before the container is built from it. The address
  // is written through that container and awaited, so it is in place before a test's first lookup.
  OffProductImportTest() {
    auto overrides = folder.overrides();
    overrides.push_back(appDatabaseProvider.overrideWithValue(db));
    container = std::make_unique<ProviderContainer>(std::move(overrides));
    await(container->read(preferencesProvider)->setString(kOpenFoodFactsAddress.preferenceKey, server.baseUrl().toString()));
  }

  // Waits for the lookup to finish, so its request is already recorded on return. Not found, an
  // HTTP error and unreadable JSON all come back as the same empty optional.
  std::optional<OffProduct> lookUp(const QString& code) {
    return await(container->read(openFoodFactsApiProvider)->fetchByBarcode(code));
  }

  // Members are destroyed in reverse order, so the container goes before the server its API talks
  // to.
  FakeHttpServer server;
  std::unique_ptr<ProviderContainer> container;
};

TEST_F(OffProductImportTest, AFoundProductIsReadFromTheAnswer) {
  // The blank product_name must be passed over for the English name, and quantity is a JSON number
  // here, not a string.
  server.respond("GET", "/api/v2/product/8901058851427.json",
                 {.body = R"({"status":1,"product":{"product_name":"  ","product_name_en":" Maggi Noodles ",
                              "brands":"Nestle","quantity":70,"image_url":"http://x/front.jpg"}})",
                  .headers = {{"Content-Type", "application/json"}}});
  // The spaces around the code have to be gone before the path is built, as the answer is
  // registered for the bare digits.
  const std::optional<OffProduct> product = lookUp(QStringLiteral(" 8901058851427 "));
  ASSERT_TRUE(product);
  EXPECT_EQ(*product, (OffProduct{QStringLiteral("8901058851427"), QStringLiteral("Maggi Noodles"),
                                  QStringLiteral("Nestle"), QStringLiteral("70"), QStringLiteral("http://x/front.jpg")}));
  EXPECT_EQ(product->displaySubtitle(), QStringLiteral("Nestle · 70"));
  ASSERT_EQ(server.requests().size(), 1U);
  EXPECT_EQ(server.requests()[0].headers.value("user-agent"), QByteArray(build::kOpenFoodFactsUserAgent));
}

// Without a name of its own, a product is called by its brand and quantity: "Parle" and "250 g"
// give "Parle 250 g". A null quantity adds nothing, not even a trailing space. A quantity alone is
// no name, so that product is refused. The first case also shows the front image winning over the
// general one.
TEST_F(OffProductImportTest, NamesFallBackToBrandAndQuantity) {
  struct Case {
    QByteArray product;
    std::optional<QString> name;
    std::optional<QString> image;
  };
  const std::vector<Case> cases = {
      {R"({"generic_name":"Tea dust","image_front_url":"http://x/f.jpg","image_url":"http://x/u.jpg"})",
       QStringLiteral("Tea dust"), QStringLiteral("http://x/f.jpg")},
      {R"({"abbreviated_product_name":"Atta"})", QStringLiteral("Atta"), std::nullopt},
      {R"({"brands":"Parle","quantity":"250 g"})", QStringLiteral("Parle 250 g"), std::nullopt},
      {R"({"brands":"Parle","quantity":null})", QStringLiteral("Parle"), std::nullopt},
      {R"({"quantity":"250 g"})", std::nullopt, std::nullopt},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // A code of its own for each case, 10000000 to 10000004, keeps one case's answer from serving
    // another.
    const QString code = QStringLiteral("1000000%1").arg(i);
    server.respond("GET", QStringLiteral("/api/v2/product/") + code + QStringLiteral(".json"),
                   {.body = R"({"status":1,"product":)" + cases[i].product + "}"});
    const std::optional<OffProduct> product = lookUp(code);
    // A missing product is compared as a missing name, so the last case passes only if the lookup
    // gives no product at all.
    EXPECT_EQ(product ? std::optional(product->name) : std::nullopt, cases[i].name) << cases[i].product.data();
    if (product) EXPECT_EQ(product->imageUrl, cases[i].image) << cases[i].product.data();
  }
}

TEST_F(OffProductImportTest, NotFoundAndBadAnswersGiveNone) {
  // Status 0 means not found, even with a product in the answer.
  server.respond("GET", "/api/v2/product/11111111.json", {.body = R"({"status":0,"product":{"product_name":"X"}})"});
  // The HTTP status counts before the body, which claims success here.
  server.respond("GET", "/api/v2/product/22222222.json", {.status = 404, .body = R"({"status":1})"});
  server.respond("GET", "/api/v2/product/33333333.json", {.body = "{\"status\":1,\"product\":"});
  server.respond("GET", "/api/v2/product/44444444.json", {.body = R"({"status":1,"product":"Biscuits"})"});
  // The status has to be the number 1; the string "1" does not count.
  server.respond("GET", "/api/v2/product/55555555.json", {.body = R"({"status":"1","product":{"product_name":"X"}})"});
  for (const char* code : {"11111111", "22222222", "33333333", "44444444", "55555555"}) {
    EXPECT_EQ(lookUp(QString::fromLatin1(code)), std::nullopt) << code;
  }
  EXPECT_EQ(lookUp(QStringLiteral("   ")), std::nullopt);
  // Five codes made five requests, so the blank code above was turned down without asking the
  // server.
  EXPECT_EQ(server.requests().size(), 5U);
}

// The database is open to anyone's edits: an answer is held to the size of a JSON answer, and a
// product's texts to what the register keeps, without control characters.
TEST_F(OffProductImportTest, ALargeAnswerGivesNoneAndTextsAreCutToWhatTheRegisterKeeps) {
  // The JSON is well formed and its status is 1, so the size of just over three million bytes is
  // what makes the lookup give none.
  server.respond("GET", "/api/v2/product/66666666.json",
                 {.body = R"({"status":1,"product":{"product_name":")" + QByteArray(3'000'000, 'x') + R"("}})"});
  EXPECT_EQ(lookUp(QStringLiteral("66666666")), std::nullopt);

  server.respond("GET", "/api/v2/product/77777777.json",
                 {.body = R"({"status":1,"product":{"product_name":")" + QByteArray(150, 'n') +
                          R"(","brands":"Par\u0000le\u001b[2J\u202e\r\nG","quantity":"\t250 g\r\n"}})"});
  const std::optional<OffProduct> product = lookUp(QStringLiteral("77777777"));
  ASSERT_TRUE(product);
  EXPECT_EQ(product->name, QString(100, u'n'));
  // NUL, escape and the right-to-left override vanish without a gap, while the CR LF pair becomes
  // one space. The printable "[2J" after the escape stays.
  EXPECT_EQ(product->brand, QStringLiteral("Parle[2J G"));
  EXPECT_EQ(product->quantity, QStringLiteral("250 g"));
}

TEST_F(OffProductImportTest, ACodeIsPercentEncodedAsAUriComponent) {
  // No answer is registered and the result is ignored, since only the request target matters. The
  // slash has to become %2F, or the code would split into two path segments.
  lookUp(QStringLiteral("a b/c!*'()~"));
  ASSERT_EQ(server.requests().size(), 1U);
  EXPECT_EQ(server.requests()[0].target, QByteArray("/api/v2/product/a%20b%2Fc!*'()~.json"));
}

TEST(OffProductSubtitleTest, JoinsWhatIsSet) {
  const QString code = QStringLiteral("1");
  EXPECT_EQ((OffProduct{code, "N", "Amul", "500 g", std::nullopt}).displaySubtitle(), QStringLiteral("Amul · 500 g"));
  EXPECT_EQ((OffProduct{code, "N", "Amul", "", std::nullopt}).displaySubtitle(), QStringLiteral("Amul"));
  EXPECT_EQ((OffProduct{code, "N", "", "500 g", std::nullopt}).displaySubtitle(), QStringLiteral("500 g"));
  EXPECT_EQ((OffProduct{code, "N", "", "", std::nullopt}).displaySubtitle(), QString());
}

// Inputs with several faults fix the order of the tests: the first row fails all three and reports
// the price, and "0" with neither category nor name reports the category. "nan" and "inf" can be
// read as floating-point values, yet they are no price, and a comma is no decimal point.
TEST(OffProductConfirmTest, ThePriceIsTestedFirstThenTheCategoryThenTheName) {
  struct Case {
    const char* price;
    std::optional<std::int64_t> category;
    QString name;
    const char* message;
  };
  const std::vector<Case> refused = {
      {"-1", std::nullopt, QString(), "Enter a valid selling price"},
      {"", 1, QStringLiteral("Tea"), "Enter a valid selling price"},
      {"12,5", 1, QStringLiteral("Tea"), "Enter a valid selling price"},
      {"nan", 1, QStringLiteral("Tea"), "Enter a valid selling price"},
      {"inf", 1, QStringLiteral("Tea"), "Enter a valid selling price"},
      {"0", std::nullopt, QString(), "Select a category"},
      {"5", 1, QStringLiteral("   "), "Product name is required"},
  };
  for (const Case& input : refused) {
    const auto outcome = OffProductImportDialog::confirmInput(input.name, QString::fromLatin1(input.price),
                                                              input.category, true);
    // This has to stop the test on an unexpected success, because std::get on the wrong
    // alternative throws.
    ASSERT_TRUE(std::holds_alternative<QString>(outcome)) << input.price;
    EXPECT_EQ(std::get<QString>(outcome), QString::fromLatin1(input.message)) << input.price;
  }
  // Zero is a valid price, and spaces around it are ignored. The name is shortened from 150 to 100
  // characters instead of being refused.
  const auto accepted = OffProductImportDialog::confirmInput(QString(150, u'x'), QStringLiteral(" 0 "), 3, false);
  ASSERT_TRUE(std::holds_alternative<OffImportResult>(accepted));
  const OffImportResult result = std::get<OffImportResult>(accepted);
  EXPECT_EQ(result.name, QString(100, u'x'));
  EXPECT_EQ(result.price, 0.0);
  EXPECT_EQ(result.categoryId, 3);
  EXPECT_FALSE(result.unlimitedStock);
}

TEST_F(OffProductImportTest, EnterInThePriceFieldSavesWithTheDefaultCategory) {
  const std::int64_t scanned = await(db->insert(db->categories(), CategoriesCompanion::insert(QStringLiteral("Scanned Products"))));
  QWidget screen;
  screen.show();
  // The outer optional stays empty while the dialog is open; the inner one says whether it closed
  // with a result.
  std::optional<std::optional<OffImportResult>> outcome;
  // The values go in as parameters, not captures: a coroutine keeps its parameters in its own
  // frame, while captures would die with the temporary lambda at the end of this statement. The
  // locals pointed to must outlive the task.
  spawn([](ProviderContainer* c, QWidget* s, std::int64_t id, auto* out) -> Task<void> {
    *out = co_await showOffProductImportDialog(s, *c, id,
                                               OffProduct{QStringLiteral("8901"), QStringLiteral("Parle-G"),
                                                          QString(), QString(), std::nullopt});
  }(container.get(), &screen, scanned, &outcome));
  OffProductImportDialog* dialog = nullptr;
  ASSERT_EVENTUALLY((dialog = screen.findChild<OffProductImportDialog*>()) != nullptr);
  // Both saves below need a category, so the test waits until the only one is listed.
  ASSERT_EVENTUALLY(dialog->categoryBox()->count() == 1);
  EXPECT_EQ(dialog->nameField()->text(), QStringLiteral("Parle-G"));
  EXPECT_TRUE(dialog->unlimitedSwitch()->isChecked());
  dialog->priceField()->setText(QStringLiteral("abc"));
  QTest::keyClick(dialog->priceField(), Qt::Key_Return);
  EXPECT_EQ(dialog->messageLabel()->text(), QStringLiteral("Enter a valid selling price"));
  // A refused price leaves the dialog open, so the caller has no outcome yet and the same dialog
  // can be corrected.
  EXPECT_FALSE(outcome.has_value());
  dialog->priceField()->setText(QStringLiteral("10"));
  QTest::keyClick(dialog->priceField(), Qt::Key_Return);
  ASSERT_EVENTUALLY(outcome.has_value());
  ASSERT_TRUE(outcome->has_value());
  EXPECT_EQ((*outcome)->categoryId, scanned);
  EXPECT_EQ((*outcome)->price, 10.0);
  EXPECT_EQ((*outcome)->name, QStringLiteral("Parle-G"));
}

}  // namespace
}  // namespace morvado::testing
