#include "hardware/raw_printer_listener.h"

#include <memory>

namespace morvado::testing {

RawPrinterListener::RawPrinterListener(bool reads) : reads_(reads) {
  server_.listen(QHostAddress::LocalHost, 0);
  connect(&server_, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
      ++connections_;
      socket->setParent(this);
      if (!reads_) {
        socket->setReadBufferSize(1);
        continue;
      }
      auto received = std::make_shared<QByteArray>();
      connect(socket, &QTcpSocket::readyRead, socket, [socket, received] { received->append(socket->readAll()); });
      connect(socket, &QTcpSocket::disconnected, this, [this, socket, received] {
        received->append(socket->readAll());
        jobs_.push_back(*received);
        socket->deleteLater();
      });
    }
  });
}

}  // namespace morvado::testing
