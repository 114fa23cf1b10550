// A network printer stand-in on 127.0.0.1: takes TCP connections on a free
// port and keeps the bytes of each one, in the order they connected. With
// `reads` false it accepts and never reads, like a printer that has stalled.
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
  // The bytes of every connection that has closed.
  const std::vector<QByteArray>& jobs() const { return jobs_; }
  int connections() const { return connections_; }

 private:
  QTcpServer server_;
  bool reads_;
  int connections_ = 0;
  std::vector<QByteArray> jobs_;
};

}  // namespace morvado::testing
