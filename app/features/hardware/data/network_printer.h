// Printers on the network (kitchen printers): raw bytes over TCP to host and
// port, 9100 unless the address names another. A job is done only when the
// printer has taken every byte: the kernel's send queue for it is empty (the
// printer acknowledged them), not merely when they were written into the
// socket. Connecting and that delivery each have a time limit, so a printer
// that is off, stalls or never reads fails within seconds and never holds up
// the register. Each printer has its own worker: its jobs print in the order
// sent, and a dead or slow printer delays no other.
//
// What a caller learns from send(): the task completes = printed (handed to
// the printer whole); it throws = failed, with the sentence to show, and the
// job is never sent again by itself (a person may send it again); while the
// task has not finished the job is waiting (behind the printer's earlier jobs,
// or being delivered), at most connect + write limits for its own turn.
#pragma once

#include "core/providers/provider.h"
#include "core/utils/background.h"
#include "core/utils/task.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <map>
#include <memory>
#include <optional>

namespace morvado {

struct PrinterAddress {
  QString host;
  quint16 port = 9100;

  bool operator==(const PrinterAddress&) const = default;
};

// None for an empty text or a port that is not 1 to 65535.
std::optional<PrinterAddress> parsePrinterAddress(const QString& text);

struct NetworkPrinterLimits {
  std::chrono::milliseconds connect{std::chrono::seconds(4)};
  std::chrono::milliseconds write{std::chrono::seconds(10)};
};

class NetworkPrinterSender {
 public:
  explicit NetworkPrinterSender(NetworkPrinterLimits limits = {}) : limits_(limits) {}

  // Fails with "Enter the kitchen printer IP, e.g. 192.168.1.50" for an unreadable
  // address, with "Kitchen printer at <host>:<port> is not reachable (<reason>)."
  // when the printer cannot be reached or drops the connection, and with
  // "Kitchen printer at <host>:<port> did not take the ticket (...)" when it
  // stops reading before it took every byte. UI thread.
  Task<void> send(QString address, QByteArray bytes);

 private:
  SerialWorker& workerFor(const PrinterAddress& address);

  NetworkPrinterLimits limits_;
  std::map<QString, std::unique_ptr<SerialWorker>> workers_;
};

extern const Provider<std::shared_ptr<NetworkPrinterSender>> networkPrinterSenderProvider;

}  // namespace morvado
