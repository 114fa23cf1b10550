// A plain HTTP client for the waiter server tests: one request per
// connection, written as given, and the reply read back while the event loop
// (and so the server) goes on. Requests can be anything: malformed, HEAD, a
// declared length without the body.
//
//   HttpAnswer reply = sendHttp(port, "GET", "/api/info");
//   EXPECT_EQ(reply.json()["app"], "morvado-waiter");
#pragma once

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QPair>

namespace morvado::testing {

struct HttpAnswer {
  int status = 0;  // 0: no reply came
  QMap<QByteArray, QByteArray> headers;  // names in lower case
  QByteArray body;

  nlohmann::ordered_json json() const;
  QByteArray header(const QByteArray& name) const { return headers.value(name); }
};

// The bytes as they are; `headOnly` when the reply carries no body (HEAD).
// `from`: the loopback address the request comes from (127.0.0.2 is another phone's).
HttpAnswer sendRawHttp(quint16 port, const QByteArray& request, bool headOnly = false,
                       const QHostAddress& from = QHostAddress(QHostAddress::LocalHost));
HttpAnswer sendHttp(quint16 port, const QByteArray& method, const QByteArray& target, const QByteArray& body = {},
                    const QList<QPair<QByteArray, QByteArray>>& headers = {},
                    const QHostAddress& from = QHostAddress(QHostAddress::LocalHost));

}  // namespace morvado::testing
