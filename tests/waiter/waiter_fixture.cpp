/*
 * Runs a register inside the test process: a provider container over a temporary folder, with the
 * clock, the server's address and limits and some chosen parts overridden. The constructor writes
 * the first preferences and opens the register; start() then brings up the server and has to come
 * before the first request. A restart settles pending work, stops the server, drops the container
 * and opens a new one on the same folder. Port, limits and extra overrides live in members, so
 * they carry over to later restarts.
 */
#include "waiter/waiter_fixture.h"

#include "core/database/generated/categories_table.h"
#include "core/database/generated/item_modifiers_table.h"
#include "core/database/generated/items_table.h"
#include "core/utils/json_text.h"
#include "features/hardware/data/network_printer.h"

#include <QCoreApplication>
#include <QFile>

namespace morvado::testing {

WaiterTest::WaiterTest() {
  writePreferences({{"kitchen_printer_mode", "none"}});
  open();
}

// Opening for writing empties the file, so the given object becomes its whole content.
// restartWith() therefore merges the stored keys in before it calls this.
void WaiterTest::writePreferences(const nlohmann::ordered_json& preferences) {
  QFile file(folder.preferencesFile());
  if (file.open(QIODevice::WriteOnly)) file.write(jsonText(preferences).toUtf8());
}

WaiterTest::~WaiterTest() {
  settle();
  // server() goes through the container, so the stop has to finish while the container still
  // exists.
  if (container) await(server()->stop());
  container.reset();
}

void WaiterTest::open() {
  std::vector<ProviderOverride> overrides = folder.overrides();
  overrides.push_back(clockProvider.overrideWithValue(clock));
  // Port and limits are read from the members at this point, which is why the restart variants set
  // them before they reopen.
  overrides.push_back(waiterServerBindingProvider.overrideWithValue(WaiterServerBinding{
      .address = QHostAddress(QHostAddress::LocalHost), .httpPort = httpPort_, .discoveryPort = 0, .limits = limits_}));
  overrides.insert(overrides.end(), extraOverrides_.begin(), extraOverrides_.end());
  container = std::make_unique<ProviderContainer>(std::move(overrides));
  await(container->read(preferencesProvider)->load());
  await(server()->ready());
}

void WaiterTest::start() {
  await(server()->start());
  ASSERT_TRUE(state().running) << state().error.value_or(QString()).toStdString();
}

void WaiterTest::restart() {
  settle();
  await(server()->stop());
  container.reset();
  // Forgetting the id makes the next item without a category insert another "Main" row beside the
  // one already in the database.
  mainCategory_.reset();
  open();
}

void WaiterTest::restartWith(const nlohmann::ordered_json& changes) {
  settle();
  await(server()->stop());
  container.reset();
  QFile file(folder.preferencesFile());
  nlohmann::ordered_json stored = nlohmann::ordered_json::object();
  // Read after the container is gone, so that what the last run saved is included. Keys not named
  // in the changes keep their stored values.
  if (file.open(QIODevice::ReadOnly)) stored = nlohmann::ordered_json::parse(file.readAll().toStdString(), nullptr, false);
  file.close();
  for (const auto& [key, value] : changes.items()) stored[key] = value;
  writePreferences(stored);
  mainCategory_.reset();
  open();
}

void WaiterTest::restartOn(quint16 port) {
  httpPort_ = port;
  restart();
}

void WaiterTest::restartWith(const HttpServerLimits& limits) {
  limits_ = limits;
  restart();
}

void WaiterTest::restartWithKitchenPrinterOn(quint16 port) {
  using namespace std::chrono_literals;
  extraOverrides_ = {networkPrinterSenderProvider.overrideWithValue(
      std::make_shared<NetworkPrinterSender>(NetworkPrinterLimits{.connect = 1500ms, .write = 1500ms, .status = 300ms}))};
  restartWith({{"kitchen_printer_mode", "network"},
               {"kitchen_printer_host", QStringLiteral("127.0.0.1:%1").arg(port).toStdString()},
               {"print_mode", "raw"}});
}

void WaiterTest::settle() {
  if (!container) return;
  // The two awaited calls work as barriers: the database and the preferences answer requests in
  // turn, so an answer here means the earlier ones are done. The removed key need not exist.
  await(db()->select(db()->categories()).limit(1).get());
  await(container->read(preferencesProvider)->remove(QStringLiteral("waiter_test_barrier")));
  QCoreApplication::processEvents();
}

HttpAnswer WaiterTest::get(const QByteArray& path, const QString& token) {
  QList<QPair<QByteArray, QByteArray>> headers;
  // An empty token sends no header at all, which is how a phone that never paired looks.
  if (!token.isEmpty()) headers.append({"x-morvado-token", token.toUtf8()});
  return sendHttp(port(), "GET", path, {}, headers);
}

HttpAnswer WaiterTest::post(const QByteArray& path, const nlohmann::ordered_json& body, const QString& token,
                            const QHostAddress& from) {
  return postRaw(path, jsonText(body).toUtf8(), token, from);
}

HttpAnswer WaiterTest::postRaw(const QByteArray& path, const QByteArray& body, const QString& token,
                               const QHostAddress& from) {
  QList<QPair<QByteArray, QByteArray>> headers{{"content-type", "application/json"}};
  if (!token.isEmpty()) headers.append({"x-morvado-token", token.toUtf8()});
  return sendHttp(port(), "POST", path, body, headers, from);
}

QString WaiterTest::pair(const QString& device, const QHostAddress& from) {
  const HttpAnswer reply =
      post("/api/pair", {{"code", state().pairingCode.toStdString()}, {"device", device.toStdString()}}, {}, from);
  EXPECT_EQ(reply.status, 200) << reply.body.toStdString();
  // A reply without a token gives an empty string here, after the status check above has recorded
  // the failure.
  return QString::fromStdString(reply.json().value("token", std::string()));
}

QString WaiterTest::pairApproved(const QString& device, const QHostAddress& from) {
  const QString token = pair(device, from);
  // The state knows a device by its token's hash, so the one just paired is found as the last in
  // the list.
  await(server()->approve(state().devices.back().tokenHash));
  return token;
}

std::int64_t WaiterTest::addCategory(const QString& name, bool active) {
  return await(db()->insert(db()->categories(), CategoriesCompanion::insert(name, {.isActive = active})));
}

std::int64_t WaiterTest::addItem(const MenuItem& item) {
  // Made on first need, so in a fresh database "Main" takes its id when the first item without a
  // category is added.
  if (!item.categoryId && !mainCategory_) mainCategory_ = addCategory(QStringLiteral("Main"));
  return await(db()->insert(
      db()->items(), ItemsCompanion::insert(item.name, item.categoryId.value_or(*mainCategory_), item.price,
                                            {.taxPercent = item.taxPercent,
                                             .stockQty = item.stock,
                                             .unlimitedStock = item.unlimited,
                                             .isActive = item.active,
                                             .sortOrder = item.sortOrder,
                                             .priceIncludesTax = item.priceIncludesTax})));
}

std::int64_t WaiterTest::addModifier(std::int64_t itemId, const QString& name, double extraPrice, bool active) {
  return await(db()->insert(db()->itemModifiers(),
                            ItemModifiersCompanion::insert(itemId, name, {.extraPrice = extraPrice, .isActive = active})));
}

}  // namespace morvado::testing
