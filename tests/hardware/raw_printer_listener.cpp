#include "hardware/raw_printer_listener.h"

namespace morvado::testing {

RawPrinterListener::RawPrinterListener(bool reads) : reads_(reads) {
  server_.listen(QHostAddress::LocalHost, 0);
  connect(&server_, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
      const size_t index = connections_.size();
      connections_.emplace_back();
      socket->setParent(this);
      if (!reads_) {
        socket->setReadBufferSize(1);
        continue;
      }
      connect(socket, &QTcpSocket::readyRead, this, [this, socket, index] { connections_[index].bytes += socket->readAll(); });
      connect(socket, &QTcpSocket::disconnected, this, [this, socket, index] {
        connections_[index].bytes += socket->readAll();
        connections_[index].closed = true;
        socket->deleteLater();
      });
    }
  });
}

std::vector<QByteArray> RawPrinterListener::jobs() const {
  std::vector<QByteArray> closed;
  for (const Connection& connection : connections_) {
    if (!connection.closed) break;
    closed.push_back(connection.bytes);
  }
  return closed;
}

}  // namespace morvado::testing
