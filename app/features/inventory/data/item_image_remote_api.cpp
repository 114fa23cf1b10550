/*
 * Asks an optional picture service to match item names to pictures and turns its JSON answers into
 * suggestions. Each request first resolves the service address from the preferences; without one,
 * the result is empty and nothing is sent. Answers are parsed in the background, with limits on
 * the length of ids, labels, addresses and keyword lists. Once the address is known, a failed
 * request or unreadable answer is logged and becomes an empty result.
 */
#include "features/inventory/data/item_image_remote_api.h"

#include "core/logging/app_log.h"
#include "core/services/http_body_text.h"
#include "core/utils/background.h"
#include "core/utils/json_field.h"
#include "core/utils/outside_text.h"

#include <QHash>

#include <utility>

namespace morvado {

namespace {

constexpr std::chrono::seconds kServiceLimit{10};
// Labels and keywords as long as an item's name may be; longer ids name no picture of the service.
constexpr qsizetype kMostTextLength = 100;
constexpr qsizetype kMostIdLength = 100;
constexpr qsizetype kMostAddressLength = 2048;
// Longer keyword lists are cut to this length, not refused.
constexpr qsizetype kMostKeywords = 50;

using Query = std::vector<std::pair<QString, QString>>;

// Percent-encoding turns a literal plus into %2B first, so a "+" in the result stands only for a
// space: "Tea & Milk" gives "Tea+%26+Milk".
QByteArray formEncoded(const QString& text) { return QUrl::toPercentEncoding(text).replace("%20", "+"); }

// Starts the query with "?" itself, so the endpoint must not carry a query already. The address is
// joined in encoded form and parsed as such, which keeps the escapes made by formEncoded.
QUrl requestUrl(const QUrl& endpoint, const Query& query) {
  QByteArray address = endpoint.toEncoded();
  char separator = '?';
  for (const auto& [key, value] : query) {
    address += separator + formEncoded(key) + '=' + formEncoded(value);
    separator = '&';
  }
  return QUrl::fromEncoded(address, QUrl::StrictMode);
}

QString imageAddress(const QUrl& endpoint, const QString& id) {
  return QString::fromUtf8(
      requestUrl(endpoint, {{QStringLiteral("action"), QStringLiteral("image")}, {QStringLiteral("id"), id}})
          .toEncoded());
}

// The JSON object of a 200 answer whose "ok" is true; none for any other answer.
std::optional<nlohmann::ordered_json> okAnswer(const HttpResponse& answer) {
  if (answer.status != 200) return std::nullopt;
  // Malformed JSON throws here, as does a body that is not an object below. Only a well-formed
  // answer without a true "ok" counts as a plain refusal and gives none.
  nlohmann::ordered_json body = nlohmann::ordered_json::parse(httpBodyText(answer).toStdString());
  if (!body.is_object()) throw std::runtime_error("The answer is not a JSON object");
  const auto ok = body.find("ok");
  if (ok == body.end() || !ok->is_boolean() || !ok->get<bool>()) return std::nullopt;
  return body;
}

QString elementText(const nlohmann::ordered_json& value) {
  if (value.is_string()) return QString::fromStdString(value.get<std::string>());
  // A value that is not a string is kept as its JSON text, so the number 65 becomes "65".
  return QString::fromStdString(value.dump());
}

std::optional<QStringList> readTextList(const nlohmann::ordered_json& object, const char* key) {
  const auto found = object.find(key);
  // A missing or null list gives none, while an empty list is returned as such. suggestionsOf
  // relies on the difference to choose its fallback.
  if (found == object.end() || found->is_null()) return std::nullopt;
  if (!found->is_array()) throw JsonFieldError(std::string("\"") + key + "\" is not a list");
  QStringList texts;
  for (const auto& element : *found) {
    if (texts.size() == kMostKeywords) break;
    texts.append(outsideText(elementText(element), kMostTextLength));
  }
  return texts;
}

std::vector<ItemImageSuggestion> suggestionsOf(const nlohmann::ordered_json& body, const QUrl& endpoint) {
  const auto list = body.find("suggestions");
  if (list == body.end() || list->is_null()) return {};
  if (!list->is_array()) throw JsonFieldError("\"suggestions\" is not a list");
  std::vector<ItemImageSuggestion> offered;
  for (const auto& entry : *list) {
    if (!entry.is_object()) throw JsonFieldError("A suggestion is not an object");
    const auto score = entry.find("score");
    // Only a numeric score below the minimum drops an entry; one with no score, or with a score
    // that is not a number, stays.
    if (score != entry.end() && score->is_number() && score->get<double>() < ItemImageRemoteApi::kMinScore) continue;
    QString id = readText(entry, "id").value_or(QString());
    if (id.size() > kMostIdLength) continue;
    const QString label = outsideText(readText(entry, "label").value_or(id), kMostTextLength);
    QString picture;
    if (std::optional<QString> url = readText(entry, "image_url")) {
      // An address that is too long leaves the suggestion without a picture address; it is not
      // replaced by one built from the id.
      picture = url->size() <= kMostAddressLength ? *url : QString();
    } else if (!id.isEmpty()) {
      picture = imageAddress(endpoint, id);
    }
    std::optional<QStringList> keywords = readTextList(entry, "names");
    // Falls back from "names" to "keywords" and then to the label, but only when the list before
    // is absent: an empty "names" list is accepted as it is.
    if (!keywords) keywords = readTextList(entry, "keywords");
    if (!keywords) keywords = QStringList{label.toLower()};
    // Must follow the picture address above, so that a made-up id is not sent to the service as a
    // real one. The fixed seed gives equal labels equal ids, instead of ids that change with each
    // start of the app.
    if (id.isEmpty()) id = QStringLiteral("remote_") + QString::number(qHash(label, 0));
    offered.push_back({.id = id,
                       .label = label,
                       .assetPath = std::nullopt,
                       .imageUrl = picture.isEmpty() ? std::nullopt : std::optional<QString>(picture),
                       .keywords = std::move(*keywords)});
  }
  return offered;
}

// A JSON answer as the service's client asks for it: within the time limit and the size of a JSON answer.
Task<HttpResponse> askService(std::shared_ptr<HttpClient> http, QUrl url) {
  return http->send({.url = std::move(url), .timeout = kServiceLimit, .maxBodyBytes = kMaxJsonAnswerBytes});
}

Query withCategory(Query query, const std::optional<QString>& categoryName) {
  if (categoryName && !categoryName->isEmpty()) query.emplace_back(QStringLiteral("category"), *categoryName);
  return query;
}

}  // namespace

QString ItemImageRemoteApi::endpointOf(const QUrl& base) {
  // Trailing slashes are removed before joining, so a base ending in "/pics//" gives
  // "/pics/api.php".
  QString address = base.toString();
  while (address.endsWith(u'/')) address.chop(1);
  return address + QStringLiteral("/api.php");
}

Task<std::optional<QUrl>> ItemImageRemoteApi::endpoint(std::shared_ptr<Preferences> preferences) {
  // The preferences must be loaded before the address is resolved from them. This happens on each
  // call, so no address is cached here.
  co_await preferences->load();
  const std::optional<QUrl> base = kItemImageServiceAddress.resolve(*preferences);
  if (!base) co_return std::nullopt;
  co_return QUrl(endpointOf(*base));
}

// Tells only that an address is set; the service itself is not contacted.
Task<bool> ItemImageRemoteApi::isConfigured() const {
  const std::optional<QUrl> address = co_await endpoint(preferences_);
  co_return address.has_value();
}

Task<std::optional<QString>> ItemImageRemoteApi::imageUrlForCatalogId(QString id) const {
  const std::optional<QUrl> address = co_await endpoint(preferences_);
  if (!address) co_return std::nullopt;
  co_return imageAddress(*address, id);
}

Task<std::optional<QString>> ItemImageRemoteApi::resolveCatalogId(QString name,
                                                                   std::optional<QString> categoryName) const {
  // Copied before the first co_await, so the later steps work on locals and parameters and do not
  // need this object to be still alive.
  std::shared_ptr<HttpClient> http = http_;
  const std::optional<QUrl> address = co_await endpoint(preferences_);
  const QString trimmed = name.trimmed();
  if (!address || trimmed.isEmpty()) co_return std::nullopt;
  // The address lookup stands outside the try, so an exception from loading the preferences
  // reaches the caller, while failures of the request end in the log.
  try {
    const QUrl url = requestUrl(
        *address,
        withCategory({{QStringLiteral("action"), QStringLiteral("resolve")}, {QStringLiteral("name"), trimmed}},
                     categoryName));
    const HttpResponse answer = co_await askService(http, url);
    std::optional<QString> id = co_await runInBackground([answer]() -> std::optional<QString> {
      const std::optional<nlohmann::ordered_json> body = okAnswer(answer);
      if (!body) return std::nullopt;
      return readText(*body, "image_id");
    });
    // An empty or overlong id is treated as no match.
    if (!id || id->isEmpty() || id->size() > kMostIdLength) co_return std::nullopt;
    co_return id;
  } catch (...) {
    AppLog::w(QStringLiteral("ItemImageRemoteApi.resolveCatalogId"), std::current_exception());
  }
  co_return std::nullopt;
}

Task<std::vector<ItemImageSuggestion>> ItemImageRemoteApi::fetchSuggestions(
    QString name, std::optional<QString> categoryName) const {
  std::shared_ptr<HttpClient> http = http_;
  const std::optional<QUrl> address = co_await endpoint(preferences_);
  if (!address) co_return std::vector<ItemImageSuggestion>{};
  try {
    Query query = withCategory({{QStringLiteral("action"), QStringLiteral("suggest")}, {QStringLiteral("query"), name}},
                               categoryName);
    query.emplace_back(QStringLiteral("limit"), QString::number(kSuggestLimit));
    const HttpResponse answer = co_await askService(http, requestUrl(*address, query));
    // The answer and the endpoint are captured by value, so the background work does not refer to
    // this coroutine's locals. The endpoint is needed there to build picture addresses for entries
    // that bring none.
    std::vector<ItemImageSuggestion> offered =
        co_await runInBackground([answer, endpoint = *address]() -> std::vector<ItemImageSuggestion> {
          const std::optional<nlohmann::ordered_json> body = okAnswer(answer);
          return body ? suggestionsOf(*body, endpoint) : std::vector<ItemImageSuggestion>{};
        });
    co_return offered;
  } catch (...) {
    AppLog::w(QStringLiteral("ItemImageRemoteApi.fetchSuggestions"), std::current_exception());
  }
  co_return std::vector<ItemImageSuggestion>{};
}

const Provider<std::shared_ptr<ItemImageRemoteApi>> itemImageRemoteApiProvider{
    "itemImageRemoteApiProvider", [](Ref& ref) {
      return std::make_shared<ItemImageRemoteApi>(ref.read(httpClientProvider), ref.read(preferencesProvider));
    }};

}  // namespace morvado
