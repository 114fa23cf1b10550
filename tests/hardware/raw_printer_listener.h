// A network printer stand-in on 127.0.0.1: takes TCP connections on a free
// port and keeps the bytes of each one, in the order they connected (a later
// connection may close first while the earlier one's bytes are on their way). With
// `reads` false it accepts and never reads, like a printer that has stalled, and
// takes in no more than a printer's few kilobytes.
#pragma once

#include <QByteArray>
#include <QTcpServer>
#include <QTcpSocket>

#include <vector>

namespace morvado::testing {

class RawPrinterListener : public QObject {
 public:
  explicit RawPrinterListener(bool reads = true);

  quint16 port() const { return server_.serverPort(); }
  // The bytes of the connections, in the order they came, up to the first one still open.
  std::vector<QByteArray> jobs() const;
  int connections() const { return static_cast<int>(connections_.size()); }

 private:
  QTcpServer server_;
  bool reads_;
  struct Connection {
    QByteArray bytes;
    bool closed = false;
  };
  std::vector<Connection> connections_;
};

}  // namespace morvado::testing
