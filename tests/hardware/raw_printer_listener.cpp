#include "hardware/raw_printer_listener.h"

#include <sys/socket.h>

namespace morvado::testing {

namespace {

// What a thermal printer's network card takes in before its firmware reads:
// a few kilobytes, not the megabytes a computer's kernel would buffer.
constexpr int kPrinterReceiveBuffer = 4096;

}  // namespace

RawPrinterListener::RawPrinterListener(bool reads) : reads_(reads) {
  server_.listen(QHostAddress::LocalHost, 0);
  if (!reads_) {
    // Accepted connections take the listener's buffer size.
    setsockopt(static_cast<int>(server_.socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &kPrinterReceiveBuffer,
               sizeof kPrinterReceiveBuffer);
  }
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
