// Printers on the network (kitchen printers): raw bytes over TCP to host and
// port, 9100 unless the address names another. A job is taken only when the
// printer has every byte: the kernel's send queue for it is empty (the
// printer's network card acknowledged them), not merely when they were written
// into the socket. Acknowledged is not yet read: a card takes a few kilobytes
// whether or not the printer reads, so the printer is then asked its ESC/POS
// status (DLE EOT), and only an answer "on line, paper in" counts as printed.
// Connecting, delivery and the answer each have a time limit, so a printer that
// is off, stalls or never reads is told within seconds and never holds up the
// register. A send that gives up resets its connection, dropping what the
// kernel still queued, so no rest of the ticket reaches the printer later.
// Each printer has its own worker: its jobs print in the order sent, and a dead
// or slow printer delays no other.
//
// What a caller learns from send(): the task completes = printed; it throws
// PrintNotConfirmed = the printer took it but did not confirm (it may have
// printed); it throws anything else = failed, with the sentence to show. No job
// is sent again by itself (a person may send it again); while the task has not
// finished the job is waiting (behind the printer's earlier jobs, or being
// delivered), at most the three limits for its own turn.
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
  std::chrono::milliseconds status{std::chrono::seconds(3)};  // for the answer to DLE EOT
};

// How a send learns that the printer printed.
enum class PrinterStatusCheck {
  confirm,     // only by its status answer: none in time is PrintNotConfirmed
  trustBytes,  // a printer known never to answer: printed once it took every byte
  learn,       // a test: asked, and a printer that does not answer is told (statusAnswered), not failed
};

struct NetworkSendOutcome {
  bool statusAnswered = false;  // the printer answered DLE EOT (on line, with paper)
};

class NetworkPrinterSender {
 public:
  explicit NetworkPrinterSender(NetworkPrinterLimits limits = {}) : limits_(limits) {}

  // Fails with "Enter the kitchen printer IP, e.g. 192.168.1.50" for an unreadable
  // address, with "Kitchen printer at <host>:<port> is not reachable (<reason>)."
  // when the printer cannot be reached or drops the connection, and with
  // "Kitchen printer at <host>:<port> did not take the whole ticket ..." when it
  // stops reading before it took every byte (it may have printed a part). A
  // printer that took it but says it cannot print, or does not answer while
  // asked to confirm, gives PrintNotConfirmed. UI thread.
  Task<NetworkSendOutcome> send(QString address, QByteArray bytes,
                                PrinterStatusCheck check = PrinterStatusCheck::confirm);

 private:
  SerialWorker& workerFor(const PrinterAddress& address);

  NetworkPrinterLimits limits_;
  std::map<QString, std::unique_ptr<SerialWorker>> workers_;
};

extern const Provider<std::shared_ptr<NetworkPrinterSender>> networkPrinterSenderProvider;

}  // namespace morvado
