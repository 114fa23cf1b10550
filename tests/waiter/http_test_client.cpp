/*
 * Sends a request over a socket of its own and turns the event loop until the reply is complete.
 * sendHttp builds the request text and leaves the rest to sendRawHttp, which gathers what arrives
 * and has readReply look at all of it again on each check. An answer is filled in only from a
 * complete reply, so a timeout leaves its status at 0.
 */
#include "waiter/http_test_client.h"

#include "support/wait_until.h"

#include <QTcpSocket>

namespace morvado::testing {

namespace {

// The reply once it is all there: status line, headers and as many body bytes as declared.
bool readReply(const QByteArray& bytes, bool headOnly, bool closed, HttpAnswer& answer) {
  const qsizetype headEnd = bytes.indexOf("\r\n\r\n");
  if (headEnd < 0) return false;
  const QList<QByteArray> lines = bytes.left(headEnd).split('\n');
  const QList<QByteArray> status = lines.front().trimmed().split(' ');
  if (status.size() < 2) return false;
  HttpAnswer read;
  read.status = status[1].toInt();
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const qsizetype colon = lines[i].indexOf(':');
    // Only the first colon splits, so a value may hold others. Names are lowered here because
    // header() looks them up as given.
    if (colon > 0) read.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
  }
  const QByteArray body = bytes.mid(headEnd + 4);
  bool lengthKnown = false;
  // A missing content-length reads as an empty value, which fails to convert and leaves
  // lengthKnown false.
  const qsizetype length = read.headers.value("content-length").toLongLong(&lengthKnown);
  if (!headOnly && lengthKnown && body.size() < length) return false;
  // Without a length only the close of the connection marks the end of the body. With one, say 10,
  // a body of 7 bytes waits for more and one of 12 is cut to 10.
  if (!headOnly && !lengthKnown && !closed) return false;
  read.body = headOnly ? QByteArray() : (lengthKnown ? body.left(length) : body);
  answer = read;
  return true;
}

}  // namespace

nlohmann::ordered_json HttpAnswer::json() const {
  // The last argument turns exceptions off: a body that is not JSON gives a discarded value.
  return nlohmann::ordered_json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
}

HttpAnswer sendRawHttp(quint16 port, const QByteArray& request, bool headOnly, const QHostAddress& from) {
  QByteArray received;
  bool closed = false;
  QTcpSocket socket;  // after what its signals write to, which it may still signal as it goes
  // Bound before connecting, so that the server sees `from` as the caller's address.
  socket.bind(from);
  socket.connectToHost(QStringLiteral("127.0.0.1"), port);
  QObject::connect(&socket, &QTcpSocket::connected, [&] { socket.write(request); });
  QObject::connect(&socket, &QTcpSocket::readyRead, [&] { received += socket.readAll(); });
  QObject::connect(&socket, &QTcpSocket::disconnected, [&] { closed = true; });
  QObject::connect(&socket, &QTcpSocket::errorOccurred, [&](QAbstractSocket::SocketError) { closed = true; });
  HttpAnswer answer;
  // A connection that closes without a byte ends the wait early.
  waitUntil([&] { return readReply(received, headOnly, closed, answer) || (closed && received.isEmpty()); }, 20000);
  return answer;
}

HttpAnswer sendHttp(quint16 port, const QByteArray& method, const QByteArray& target, const QByteArray& body,
                    const QList<QPair<QByteArray, QByteArray>>& headers, const QHostAddress& from) {
  QByteArray request = method + ' ' + target + " HTTP/1.1\r\nhost: 127.0.0.1\r\nconnection: close\r\n";
  for (const auto& [name, value] : headers) request += name + ": " + value + "\r\n";
  // A POST without a body still declares a length of 0.
  if (!body.isEmpty() || method == "POST") request += "content-length: " + QByteArray::number(body.size()) + "\r\n";
  request += "\r\n" + body;
  return sendRawHttp(port, request, method == "HEAD", from);
}

}  // namespace morvado::testing
