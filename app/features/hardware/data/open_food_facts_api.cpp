#include "features/hardware/data/open_food_facts_api.h"

#include "core/logging/app_log.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace morvado {

namespace {

constexpr std::chrono::seconds kLookupLimit{12};

QString textOf(const QJsonObject& object, const char* key) { return object.value(QLatin1String(key)).toString().trimmed(); }

}  // namespace

Task<std::optional<OffProduct>> OpenFoodFactsApi::fetchByBarcode(QString code) {
  const QString barcode = code.trimmed();
  if (barcode.isEmpty()) co_return std::nullopt;
  std::shared_ptr<HttpClient> http = http_;
  std::shared_ptr<Preferences> preferences = preferences_;
  try {
    co_await preferences->load();
    const std::optional<QUrl> base = kOpenFoodFactsAddress.resolve(*preferences);
    if (!base) co_return std::nullopt;
    const QUrl url(base->toString(QUrl::StripTrailingSlash) + QStringLiteral("/api/v2/product/") +
                   QString::fromLatin1(QUrl::toPercentEncoding(barcode)) + QStringLiteral(".json"));
    const HttpResponse answer = co_await http->get(url, kLookupLimit);
    if (answer.status != 200) co_return std::nullopt;
    const QJsonObject body = QJsonDocument::fromJson(answer.body).object();
    if (body.value(QStringLiteral("status")).toInt() != 1) co_return std::nullopt;
    const QJsonValue productValue = body.value(QStringLiteral("product"));
    if (!productValue.isObject()) co_return std::nullopt;
    const QJsonObject product = productValue.toObject();
    QString name = textOf(product, "product_name");
    if (name.isEmpty()) name = textOf(product, "generic_name");
    if (name.isEmpty()) co_return std::nullopt;
    const QString image = textOf(product, "image_url");
    co_return OffProduct{barcode, name, textOf(product, "brands"), textOf(product, "quantity"),
                         image.isEmpty() ? std::nullopt : std::optional<QString>(image)};
  } catch (...) {
    AppLog::w(QStringLiteral("Open Food Facts look-up failed"), std::current_exception());
  }
  co_return std::nullopt;
}

}  // namespace morvado
