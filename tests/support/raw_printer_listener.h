// A network printer stand-in on 127.0.0.1: takes TCP connections on a free
// port and keeps the bytes of each one, in the order they connected (a later
// connection may close first while the earlier one's bytes are on their way).
// Like a thermal printer's network card it takes in only a few kilobytes until
// its firmware reads them. It reads at once, never (a printer that stalled), or
// only once told (a printer that is slow to read); one that answers status
// replies to ESC/POS DLE EOT as a printer does, on line, with paper or without.
// Switched off, it resets the connections it holds.
#pragma once

#include <QByteArray>
#include <QTcpServer>
#include <QTcpSocket>

#include <vector>

namespace morvado::testing {

enum class PrinterReading { atOnce, never, whenTold };

struct PrinterBehaviour {
  PrinterReading reading = PrinterReading::atOnce;
  bool answersStatus = false;
  bool outOfPaper = false;  // what its status answer says
};

class RawPrinterListener : public QObject {
 public:
  explicit RawPrinterListener(PrinterBehaviour behaviour = {});

  quint16 port() const { return server_.serverPort(); }
  // The bytes of the connections, in the order they came, up to the first one still open.
  std::vector<QByteArray> jobs() const;
  int connections() const { return static_cast<int>(connections_.size()); }
  // A printer that reads when told starts reading: what waited in its network card comes in.
  void startReading();
  // The printer is switched off: every connection it holds, read or still waiting in its
  // network card, is reset, and it takes no more.
  void switchOff();

 private:
  void take(QTcpSocket* socket);
  void received(QTcpSocket* socket, size_t index);

  QTcpServer server_;
  PrinterBehaviour behaviour_;
  struct Connection {
    QByteArray bytes;
    qsizetype answeredUpTo = 0;
    bool closed = false;
  };
  std::vector<Connection> connections_;
};

}  // namespace morvado::testing
