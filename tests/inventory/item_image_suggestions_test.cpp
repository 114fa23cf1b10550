/*
 * Checks where picture suggestions for an item come from and which picture ends up stored: an
 * optional web service first, the app's offline catalogue after it or in its place. The service is
 * a local fake server that counts as switched on once its address is written to the preferences,
 * which serve() does; a test that skips this runs offline. The loading, resolving and installing
 * functions and the remote API all work from the fixture's one container, so they see the same
 * address. Requests recorded by the server show what was asked, and when nothing was.
 */
#include "features/inventory/data/item_image_catalog.h"
#include "features/inventory/data/item_image_name_map.h"
#include "features/inventory/data/item_image_remote_api.h"
#include "features/inventory/data/item_image_storage.h"
#include "features/inventory/data/item_image_suggestions.h"

#include "core/providers/provider_container.h"
#include "core/utils/run_task.h"
#include "support/fake_http_server.h"
#include "support/temp_app_folder.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

namespace morvado::testing {
namespace {

QByteArray pngOf(int side) {
  QImage picture(side, side, QImage::Format_RGB32);
  picture.fill(QColor(30, 160, 90));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  return bytes;
}

// Keeps the order of the suggestions, so an index means the same in both lists.
QStringList idsOf(const std::vector<ItemImageSuggestion>& suggestions) {
  QStringList ids;
  for (const ItemImageSuggestion& suggestion : suggestions) ids.append(suggestion.id);
  return ids;
}

// The picture service as a local server behind the preference, or off.
class ItemImageSuggestionsTest : public ::testing::Test {
 protected:
  template <class T>
  static T await(Task<T> task) {
    return runTaskToCompletion(std::move(task));
  }

  void serve(const QByteArray& suggestBody, const QByteArray& resolveBody = R"({"ok":true,"image_id":"idli"})") {
    // One route answers the three actions. The bodies are captured by copy because the handler
    // runs after serve() has returned and its arguments may be gone.
    server.on("GET", "/api.php", [suggestBody, resolveBody](const HttpRequest& request) {
      const QString action = request.query.queryItemValue(QStringLiteral("action"));
      if (action == QStringLiteral("suggest")) return HttpResponse{.body = suggestBody};
      if (action == QStringLiteral("resolve")) return HttpResponse{.body = resolveBody};
      // Only cola has a real picture, 64 x 64. Other ids get plain text with a successful answer,
      // which drives an install on to the app's own asset.
      if (request.query.queryItemValue(QStringLiteral("id")) == QStringLiteral("cola")) {
        return HttpResponse{.body = pngOf(64)};
      }
      return HttpResponse{.body = "not a picture"};
    });
    // Trailing slashes are dropped before "/api.php".
    await(container.read(preferencesProvider)
              ->setString(kItemImageServiceAddress.preferenceKey, server.baseUrl().toString() + QStringLiteral("//")));
  }

  std::shared_ptr<ItemImageRemoteApi> remote() { return container.read(itemImageRemoteApiProvider); }

  // The container is built from the folder's overrides, so the folder has to be declared before
  // it.
  TempAppFolder folder;
  ProviderContainer container{folder.overrides()};
  FakeHttpServer server;
};

TEST_F(ItemImageSuggestionsTest, WithTheServiceOffOnlyTheOfflineCatalogueAnswers) {
  const std::vector<ItemImageSuggestion> offered =
      await(loadItemImageSuggestions(container, QStringLiteral("Chicken"), QStringLiteral("Non veg")));
  EXPECT_FALSE(offered.empty());
  EXPECT_LE(offered.size(), 10U);
  // The whole list must equal the catalogue's own answer for the same name, category and limit of
  // 10, order included.
  EXPECT_EQ(offered, ItemImageNameMap::suggestionsFor(QStringLiteral("Chicken"), QStringLiteral("Non veg"), 10));
  EXPECT_EQ(await(resolveBestCatalogImageId(container, QStringLiteral("Masala Dosa"), std::nullopt)),
            QStringLiteral("dosa_masala"));
  const std::optional<QString> stored = await(installImageForCatalogId(container, QStringLiteral("idli"), "IND002"));
  ASSERT_TRUE(stored);
  EXPECT_FALSE(QImage(*stored).isNull());
  EXPECT_FALSE(await(remote()->isConfigured()));
  // The fixture's server is running all the while, but its address was never stored, so nothing
  // may reach it.
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(ItemImageSuggestionsTest, ServiceSuggestionsAreReadFilteredAndComeFirst) {
  // Seven entries go in and six come out: a score of 39 is dropped and 40 is kept, while a missing
  // score, or one that is no number, does not count against an entry.
  serve(R"({"ok":true,"suggestions":[
      {"id":"low","label":"Low","image_url":"http://x/low.png","score":39},
      {"id":"tea","label":"Tea","image_url":"http://x/tea.png","score":40},
      {"id":"cola","label":"Cola","names":["cola",5]},
      {"label":"Cup","image_url":"http://x/cup.png"},
      {"label":"Cup","image_url":"http://x/cup.png","score":"high"},
      {"label":"Mug","image_url":"http://x/mug.png"},
      {"label":"Plain"}]})");
  const std::vector<ItemImageSuggestion> online =
      await(remote()->fetchSuggestions(QStringLiteral("Hot tea "), QStringLiteral("Drinks & more")));
  ASSERT_EQ(idsOf(online).size(), 6);
  EXPECT_EQ(online[0].id, QStringLiteral("tea"));
  EXPECT_EQ(online[0].keywords, QStringList{QStringLiteral("tea")});
  // Cola came without an image_url, so its address is the service's own image action for that id.
  EXPECT_EQ(online[1].imageUrl, await(remote()->imageUrlForCatalogId(QStringLiteral("cola"))));
  EXPECT_EQ(online[1].keywords, (QStringList{QStringLiteral("cola"), QStringLiteral("5")}));
  // The two Cup entries have no id. One is made up for them, and the same label and address must
  // give the same id.
  EXPECT_TRUE(online[2].id.startsWith(QStringLiteral("remote_")));
  EXPECT_EQ(online[2].id, online[3].id);
  // Plain has neither an id nor a picture address; it stays in the list but does not count as
  // remote.
  EXPECT_EQ(online[5].imageUrl, std::nullopt);
  EXPECT_FALSE(online[5].isRemote());

  // Just the suggest request: the image address asked for above was put together without calling
  // the service.
  ASSERT_EQ(server.requests().size(), 1U);
  // The query goes out as typed, its trailing space sent as a plus, and the ampersand is escaped
  // so that it cannot start a new parameter.
  EXPECT_EQ(server.requests()[0].target,
            QByteArray("/api.php?action=suggest&query=Hot+tea+&category=Drinks+%26+more&limit=10"));
  EXPECT_EQ(await(remote()->imageUrlForCatalogId(QStringLiteral("cola"))),
            server.baseUrl().toString() + QStringLiteral("/api.php?action=image&id=cola"));

  // Merged: the service's tea stands for the catalogue's; the same address comes once; the offline ones follow.
  const std::vector<ItemImageSuggestion> merged =
      await(loadItemImageSuggestions(container, QStringLiteral("Hot tea "), QStringLiteral("Drinks & more")));
  EXPECT_EQ(merged[0].id, QStringLiteral("tea"));
  EXPECT_EQ(std::count_if(merged.begin(), merged.end(), [](const auto& s) { return s.id == QStringLiteral("tea"); }), 1);
  EXPECT_EQ(std::count_if(merged.begin(), merged.end(),
                          [](const auto& s) { return s.imageUrl == QStringLiteral("http://x/cup.png"); }),
            1);
  // With no asset path, this tea is the service's entry and not the catalogue's.
  EXPECT_EQ(merged[0].assetPath, std::nullopt);
  EXPECT_TRUE(merged.back().assetPath.has_value());
}

TEST_F(ItemImageSuggestionsTest, TenServiceSuggestionsLeaveNoRoomForOfflineOnes) {
  QByteArray list;
  // Twelve entries, s0 to s11, are two more than the limit of 10, so the merged list must end at
  // s9 with no catalogue entry behind it.
  for (int i = 0; i < 12; ++i) {
    if (i > 0) list += ',';
    list += QStringLiteral(R"({"id":"s%1","label":"S%1","image_url":"http://x/%1.png"})").arg(i).toUtf8();
  }
  serve(R"({"ok":true,"suggestions":[)" + list + "]}");
  const std::vector<ItemImageSuggestion> merged =
      await(loadItemImageSuggestions(container, QStringLiteral("Masala dosa"), std::nullopt));
  ASSERT_EQ(merged.size(), 10U);
  EXPECT_EQ(merged.back().id, QStringLiteral("s9"));
}

TEST_F(ItemImageSuggestionsTest, BadAnswersGiveTheEmptyResult) {
  // Several of these hold a usable entry next to the fault. In the numeric id case the good first
  // entry is lost too: one id of the wrong type voids the whole list.
  const std::vector<std::pair<QByteArray, const char*>> answers = {
      {R"({"ok":false,"suggestions":[{"id":"a","label":"A"}]})", "not ok"},
      {R"({"ok":"true","suggestions":[{"id":"a","label":"A"}]})", "ok is not the value true"},
      {R"({"ok":true,"suggestions":{"id":"a"}})", "suggestions not a list"},
      {R"({"ok":true,"suggestions":[{"id":"a","label":"A"},{"id":7,"label":"B"}]})", "a numeric id"},
      {"<html>busy</html>", "not JSON"},
      {R"([1,2])", "not an object"},
  };
  for (const auto& [body, why] : answers) {
    FakeHttpServer own;
    own.respond("GET", "/api.php", {.body = body});
    // Storing the new address moves the service to this turn's server, so no answer from an
    // earlier turn can be mistaken for it.
    await(container.read(preferencesProvider)->setString(kItemImageServiceAddress.preferenceKey, own.baseUrl().toString()));
    EXPECT_TRUE(await(remote()->fetchSuggestions(QStringLiteral("Tea"), std::nullopt)).empty()) << why;
  }
}

// An answer is held to the size of a JSON answer, and its texts to what a name may be.
TEST_F(ItemImageSuggestionsTest, AnAnswerLargerThanAJsonAnswerGivesNothingAndLabelsAreCut) {
  // The padding alone is 1 MiB, so with the JSON around it both bodies are longer than that. They
  // are otherwise valid, which leaves their size as the reason for the empty results.
  const QByteArray padding(1024 * 1024, 'x');
  serve(R"({"ok":true,"padding":")" + padding + R"(","suggestions":[{"id":"a","label":"A"}]})",
        R"({"ok":true,"padding":")" + padding + R"(","image_id":"idli"})");
  EXPECT_TRUE(await(remote()->fetchSuggestions(QStringLiteral("Tea"), std::nullopt)).empty());
  EXPECT_EQ(await(remote()->resolveCatalogId(QStringLiteral("Idli"), std::nullopt)), std::nullopt);

  // The escapes stay as written in the raw string and are decoded by the JSON reader. An id of 101
  // characters drops its own entry only, unlike an id of the wrong type, which voids the list.
  serve(R"({"ok":true,"suggestions":[{"id":"a","label":"Tea\u0000\u001b[2J\u202e\r\nglass )" +
        QByteArray(300, 'y') + R"("},{"id":")" + QByteArray(101, 'z') + R"(","label":"Too long an id"}]})");
  const std::vector<ItemImageSuggestion> offered = await(remote()->fetchSuggestions(QStringLiteral("Tea"), std::nullopt));
  ASSERT_EQ(offered.size(), 1u);
  // The NUL, the escape character and the direction override vanish, and the line break becomes
  // one space. What is left before the filler is 13 characters, so 87 of the 300 y's fit into a
  // label of 100.
  EXPECT_EQ(offered[0].label, QStringLiteral("Tea[2J glass ") + QString(87, u'y'));
}

TEST_F(ItemImageSuggestionsTest, ResolveAsksTheServiceAndFallsBackToTheCatalogue) {
  serve(R"({"ok":true,"suggestions":[]})", R"({"ok":true,"image_id":"idli"})");
  EXPECT_EQ(await(resolveBestCatalogImageId(container, QStringLiteral(" Steamed cakes "), QStringLiteral("Tiffin"))),
            QStringLiteral("idli"));
  // Here the name is trimmed before it is sent, unlike the query of a suggest request.
  EXPECT_EQ(server.requests().back().target, QByteArray("/api.php?action=resolve&name=Steamed+cakes&category=Tiffin"));
  // A blank name is answered without asking the service, so the count below stays at one.
  EXPECT_EQ(await(remote()->resolveCatalogId(QStringLiteral("   "), std::nullopt)), std::nullopt);
  EXPECT_EQ(server.requests().size(), 1U);

  FakeHttpServer empty;
  // An empty image_id under a true ok counts as no match, and the catalogue decides.
  empty.respond("GET", "/api.php", {.body = R"({"ok":true,"image_id":""})"});
  await(container.read(preferencesProvider)->setString(kItemImageServiceAddress.preferenceKey, empty.baseUrl().toString()));
  EXPECT_EQ(await(resolveBestCatalogImageId(container, QStringLiteral("Masala Dosa"), std::nullopt)),
            QStringLiteral("dosa_masala"));
}

TEST_F(ItemImageSuggestionsTest, InstallTakesTheServicePictureElseTheAppAsset) {
  // Installing uses the image action, so a bare ok is enough for the suggest body.
  serve(R"({"ok":true})");
  const std::optional<QString> served = await(installImageForCatalogId(container, QStringLiteral("cola"), "C1"));
  ASSERT_TRUE(served);
  EXPECT_EQ(QImage(*served).size(), QSize(64, 64));
  // The service answers something that is no picture: the catalogue's own is stored.
  const std::optional<QString> asset = await(installImageForCatalogId(container, QStringLiteral("idli"), "I1"));
  ASSERT_TRUE(asset);
  // Comparing with the size of the bundled picture shows that the asset was stored and not the 64
  // x 64 one.
  EXPECT_EQ(QImage(*asset).size(), QImage(QStringLiteral(":/assets/item_samples/idli.jpg")).size());
  // The service sends text for this id and the catalogue has no asset for it, so both sources
  // fail.
  EXPECT_EQ(await(installImageForCatalogId(container, QStringLiteral("no_such_picture"), "N1")), std::nullopt);
}

}  // namespace
}  // namespace morvado::testing
