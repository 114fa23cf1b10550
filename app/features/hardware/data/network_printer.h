// Printers on the network (kitchen printers): raw bytes over TCP to host and
// port, 9100 unless the address names another. Connecting and writing each
// have a time limit, so a printer that is off or stalls fails within seconds
// and never holds up the register. Each printer has its own worker: its jobs
// print in the order sent, and a dead or slow printer delays no other. A
// failed job is reported and never sent again by itself.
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
  // address, and with "Kitchen printer at <host>:<port> is not reachable (<reason>)."
  // when the printer cannot be reached or stops taking the bytes. UI thread.
  Task<void> send(QString address, QByteArray bytes);

 private:
  SerialWorker& workerFor(const PrinterAddress& address);

  NetworkPrinterLimits limits_;
  std::map<QString, std::unique_ptr<SerialWorker>> workers_;
};

inline const Provider<std::shared_ptr<NetworkPrinterSender>> networkPrinterSenderProvider{
    "networkPrinterSenderProvider", [](Ref&) { return std::make_shared<NetworkPrinterSender>(); }};

}  // namespace morvado
