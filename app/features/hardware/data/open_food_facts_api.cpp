/*
 * Looks up a barcode at Open Food Facts and turns the JSON answer into an OffProduct. The
 * preferences are loaded first because the base address is resolved from them; then one request is
 * sent and its body is parsed in the background. No address, a status other than 200 and an answer
 * without a usable product all give none. Exceptions from these steps are logged and give none
 * too, so a caller cannot tell an unknown barcode from a failed lookup.
 */
#include "features/hardware/data/open_food_facts_api.h"

#include "core/logging/app_log.h"
#include "core/services/http_body_text.h"
#include "core/utils/background.h"
#include "core/utils/outside_text.h"

#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>

#include <stdexcept>

namespace morvado {

namespace {

constexpr std::chrono::seconds kLookupLimit{12};
// A product's texts as long as an item's name may be; a picture address as long as a browser takes one.
constexpr qsizetype kMostTextLength = 100;
constexpr qsizetype kMostAddressLength = 2048;

// Present, not null, and not blank once turned into text and trimmed.
QString rawFieldText(const QJsonObject& object, const char* key) {
  const QJsonValue value = object.value(QLatin1String(key));
  switch (value.type()) {
    case QJsonValue::String:
      return value.toString().trimmed();
    case QJsonValue::Double:
      // Seventeen significant digits keep a double exact: 250 stays "250", but 0.1 becomes
      // "0.10000000000000001".
      return QString::number(value.toDouble(), 'g', 17);
    case QJsonValue::Bool:
      return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
      return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
      return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default:
      // Null and a missing key both end here, as empty text.
      return {};
  }
}

QString fieldText(const QJsonObject& object, const char* key) {
  return outsideText(rawFieldText(object, key), kMostTextLength);
}

std::optional<QString> pictureAddress(const QJsonObject& product) {
  for (const char* key : {"image_front_url", "image_url"}) {
    // Taken raw instead of through fieldText(), whose limit of 100 is meant for names; a shortened
    // address would no longer lead to the picture.
    const QString address = rawFieldText(product, key);
    if (address.isEmpty()) continue;
    // An overlong first address ends the search; the second key is tried only when the first is
    // empty.
    if (address.size() > kMostAddressLength) return std::nullopt;
    return address;
  }
  return std::nullopt;
}

QString resolvedName(const QJsonObject& product) {
  for (const char* key : {"product_name", "product_name_en", "generic_name", "abbreviated_product_name"}) {
    if (QString name = fieldText(product, key); !name.isEmpty()) return name;
  }
  const QString brand = fieldText(product, "brands");
  const QString quantity = fieldText(product, "quantity");
  // Two texts that each fit may be too long together, so the joined one goes through the limit
  // again. A quantity without a brand gives an empty name, and productOf() then drops the product.
  if (!brand.isEmpty() && !quantity.isEmpty()) return outsideText(brand + u' ' + quantity, kMostTextLength);
  return brand;
}

// The product of an answer's body; none without a usable one. Throws for a body that is no product answer at all.
std::optional<OffProduct> productOf(const QString& barcode, const QString& body) {
  QJsonParseError parsing{};
  const QJsonDocument document = QJsonDocument::fromJson(body.toUtf8(), &parsing);
  if (parsing.error != QJsonParseError::NoError || !document.isObject()) {
    throw std::runtime_error("The answer is not a JSON object");
  }
  const QJsonObject answer = document.object();
  const QJsonValue status = answer.value(QStringLiteral("status"));
  // Only the number 1 means found; a missing status or the text "1" gives none.
  if (!status.isDouble() || status.toDouble() != 1) return std::nullopt;
  const QJsonValue productValue = answer.value(QStringLiteral("product"));
  if (productValue.isUndefined() || productValue.isNull()) return std::nullopt;
  // A missing or null product is an ordinary miss, but another type is a malformed answer and
  // throws, which fetchByBarcode() logs.
  if (!productValue.isObject()) throw std::runtime_error("The product is not an object");
  const QJsonObject product = productValue.toObject();
  const QString name = resolvedName(product);
  if (name.isEmpty()) return std::nullopt;
  return OffProduct{barcode, name, fieldText(product, "brands"), fieldText(product, "quantity"), pictureAddress(product)};
}

}  // namespace

QString OffProduct::displaySubtitle() const {
  QStringList parts;
  if (!brand.isEmpty()) parts.append(brand);
  if (!quantity.isEmpty()) parts.append(quantity);
  return parts.join(QStringLiteral(" · "));
}

Task<std::optional<OffProduct>> OpenFoodFactsApi::fetchByBarcode(QString code) {
  const QString barcode = code.trimmed();
  if (barcode.isEmpty()) co_return std::nullopt;
  // Copies of the shared pointers live in the coroutine, so both services stay alive across the
  // awaits even if this object is destroyed meanwhile.
  std::shared_ptr<HttpClient> http = http_;
  std::shared_ptr<Preferences> preferences = preferences_;
  try {
    co_await preferences->load();
    const std::optional<QUrl> base = kOpenFoodFactsAddress.resolve(*preferences);
    if (!base) co_return std::nullopt;
    // Stripping the trailing slash avoids a double one before "api". Encoding the barcode keeps a
    // "/" or "?" in it from changing the path: "12/3" is sent as "12%2F3".
    HttpRequest request{.url = QUrl(base->toString(QUrl::StripTrailingSlash) + QStringLiteral("/api/v2/product/") +
                                    QString::fromLatin1(QUrl::toPercentEncoding(barcode, "!*'()")) +
                                    QStringLiteral(".json")),
                        .headers = {{"User-Agent", QByteArray(build::kOpenFoodFactsUserAgent)}},
                        .timeout = kLookupLimit,
                        .maxBodyBytes = kMaxJsonAnswerBytes};
    const HttpResponse answer = co_await http->send(std::move(request));
    if (answer.status != 200) co_return std::nullopt;
    // Awaited inside the try block, so that an error thrown while parsing is logged below like a
    // network error.
    std::optional<OffProduct> product =
        co_await runInBackground([barcode, answer] { return productOf(barcode, httpBodyText(answer)); });
    co_return product;
  } catch (...) {
    AppLog::w(QStringLiteral("OpenFoodFactsApi.fetchByBarcode"), std::current_exception());
  }
  co_return std::nullopt;
}

const Provider<std::shared_ptr<OpenFoodFactsApi>> openFoodFactsApiProvider{
    "openFoodFactsApiProvider", [](Ref& ref) {
      return std::make_shared<OpenFoodFactsApi>(ref.read(httpClientProvider), ref.read(preferencesProvider));
    }};

}  // namespace morvado
