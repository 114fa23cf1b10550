// A waiter phone's end of the register's API: one client per connection, with
// an HTTP client of its own. Every failure a person should see arrives as
// WaiterApiException (status 0 when the register could not be reached).
//
//   WaiterClient client(connection, clock);
//   WaiterMenu menu = co_await client.menu();
//   WaiterOrderResult result = co_await client.sendOrder(table.id, lines, orderId);
//
//   std::vector<FoundRegister> found = co_await discoverRegisters(clock, network);
#pragma once

#include "core/providers/provider.h"
#include "core/services/http_client.h"
#include "core/utils/clock.h"
#include "core/utils/task.h"
#include "features/waiter/data/waiter_connection.h"
#include "features/waiter/data/waiter_protocol.h"

#include <QHostAddress>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace morvado {

// A register that answered a search or a probe.
struct FoundRegister {
  QString host;
  QString shop;
  bool operator==(const FoundRegister&) const = default;
};

// Where a phone looks for registers and reaches them before it is paired;
// tests aim it at 127.0.0.1 and the ports of a register under test.
struct WaiterPhoneNetwork {
  QHostAddress discoveryAddress = QHostAddress(QHostAddress::Broadcast);
  quint16 discoveryPort = 8738;
  quint16 registerPort = WaiterConnection::kDefaultPort;
};

extern const Provider<WaiterPhoneNetwork> waiterPhoneNetworkProvider;

class WaiterClient {
 public:
  static constexpr std::chrono::seconds kRequestLimit{12};

  WaiterClient(WaiterConnection connection, std::shared_ptr<Clock> clock);

  const WaiterConnection& connection() const { return connection_; }

  // GET /api/info without a token; "That address is not a Morvado register." when it answers as something else.
  static Task<FoundRegister> probe(QString host, std::shared_ptr<Clock> clock,
                                   quint16 port = WaiterConnection::kDefaultPort);
  static Task<WaiterConnection> pair(QString host, QString code, QString device, std::shared_ptr<Clock> clock,
                                     quint16 port = WaiterConnection::kDefaultPort);

  Task<bool> requiresPin() const;
  Task<bool> isApproved() const;
  // The name the register signed in; sends only the one that is given.
  Task<QString> login(std::optional<QString> name, std::optional<QString> pin) const;
  Task<WaiterMenu> menu() const;
  Task<std::vector<WaiterTable>> tables() const;
  Task<WaiterTable> table(QString tableId) const;
  Task<WaiterOrderResult> sendOrder(QString tableId, std::vector<WaiterOrderLine> lines, QString orderId) const;

 private:
  HttpRequest request(const QByteArray& method, const QByteArray& encodedPath) const;

  WaiterConnection connection_;
  std::shared_ptr<HttpClient> http_;
};

// Asks the LAN three times over about two seconds; every register that
// answered, once each, in the order of their first answers. Never fails.
Task<std::vector<FoundRegister>> discoverRegisters(std::shared_ptr<Clock> clock, WaiterPhoneNetwork network);

// 16 lowercase hexadecimal characters from the secure random source.
QString newWaiterOrderId();

}  // namespace morvado
