#include "support/raw_printer_listener.h"

#include <sys/socket.h>

namespace morvado::testing {

namespace {

// What a thermal printer's network card takes in before its firmware reads:
// a few kilobytes, not the megabytes a computer's kernel would buffer.
constexpr int kPrinterReceiveBuffer = 4096;

const QByteArray kStatusRequest("\x10\x04\x01\x10\x04\x04", 6);
// On line (DLE EOT 1), then the paper roll (DLE EOT 4): fixed bits only, or with paper end.
constexpr char kOnLine = 0x12;
constexpr char kPaperPresent = 0x12;
constexpr char kPaperEnd = 0x72;

}  // namespace

RawPrinterListener::RawPrinterListener(PrinterBehaviour behaviour) : behaviour_(behaviour) {
  server_.listen(QHostAddress::LocalHost, 0);
  if (behaviour_.reading != PrinterReading::atOnce) {
    // Accepted connections take the listener's buffer size.
    setsockopt(static_cast<int>(server_.socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &kPrinterReceiveBuffer,
               sizeof kPrinterReceiveBuffer);
  }
  // Not accepted yet, a connection's bytes wait in the kernel: a printer that has not read them.
  if (behaviour_.reading == PrinterReading::whenTold) server_.pauseAccepting();
  connect(&server_, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket* socket = server_.nextPendingConnection()) take(socket);
  });
}

void RawPrinterListener::startReading() { server_.resumeAccepting(); }

void RawPrinterListener::switchOff() {
  // Closing the listening socket resets the connections not taken yet; the taken ones go with a reset too.
  server_.close();
  for (QTcpSocket* socket : findChildren<QTcpSocket*>()) {
    const linger noLinger{.l_onoff = 1, .l_linger = 0};
    setsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &noLinger, sizeof noLinger);
    socket->abort();
  }
}

void RawPrinterListener::take(QTcpSocket* socket) {
  const size_t index = connections_.size();
  connections_.emplace_back();
  socket->setParent(this);
  if (behaviour_.reading == PrinterReading::never) {
    socket->setReadBufferSize(1);
    return;
  }
  connect(socket, &QTcpSocket::readyRead, this, [this, socket, index] { received(socket, index); });
  const auto closed = [this, socket, index] {
    if (connections_[index].closed) return;
    connections_[index].bytes += socket->readAll();
    connections_[index].closed = true;
    socket->deleteLater();
  };
  connect(socket, &QTcpSocket::disconnected, this, closed);
  connect(socket, &QTcpSocket::errorOccurred, this, closed);
  received(socket, index);
}

void RawPrinterListener::received(QTcpSocket* socket, size_t index) {
  Connection& connection = connections_[index];
  connection.bytes += socket->readAll();
  if (!behaviour_.answersStatus) return;
  for (qsizetype at = connection.bytes.indexOf(kStatusRequest, connection.answeredUpTo); at >= 0;
       at = connection.bytes.indexOf(kStatusRequest, connection.answeredUpTo)) {
    connection.answeredUpTo = at + kStatusRequest.size();
    const char answer[] = {kOnLine, behaviour_.outOfPaper ? kPaperEnd : kPaperPresent};
    socket->write(answer, sizeof answer);
  }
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
