#include "features/hardware/data/network_printer.h"

#include <QDeadlineTimer>
#include <QTcpSocket>
#include <QThread>

#include <stdexcept>

#ifdef __linux__
#include <linux/sockios.h>
#include <sys/ioctl.h>
#endif

namespace morvado {

namespace {

constexpr std::chrono::milliseconds kSendQueuePoll{10};

// Bytes the kernel still holds for the printer: written by us, not yet
// acknowledged by it. -1 where the system cannot say.
int unsentBytes(const QTcpSocket& socket) {
#ifdef __linux__
  int queued = 0;
  if (ioctl(static_cast<int>(socket.socketDescriptor()), SIOCOUTQ, &queued) == 0) return queued;
#else
  Q_UNUSED(socket);
#endif
  return -1;
}

void sendOverTcp(const PrinterAddress& address, const QByteArray& bytes, NetworkPrinterLimits limits) {
  QTcpSocket socket;
  const auto unreachable = [&] {
    const QString reason = socket.errorString();
    socket.abort();
    return std::runtime_error(QStringLiteral("Kitchen printer at %1:%2 is not reachable (%3).")
                                  .arg(address.host)
                                  .arg(address.port)
                                  .arg(reason)
                                  .toStdString());
  };
  const auto stalled = [&](int left) {
    socket.abort();
    return std::runtime_error(QStringLiteral("Kitchen printer at %1:%2 did not take the ticket (%3 of %4 bytes "
                                             "still unsent after %5 s); it was not printed whole.")
                                  .arg(address.host)
                                  .arg(address.port)
                                  .arg(left)
                                  .arg(bytes.size())
                                  .arg(double(limits.write.count()) / 1000)
                                  .toStdString());
  };
  socket.connectToHost(address.host, address.port);
  if (!socket.waitForConnected(static_cast<int>(limits.connect.count()))) throw unreachable();
  if (socket.write(bytes) != bytes.size()) throw unreachable();
  const QDeadlineTimer deadline(limits.write);
  while (socket.bytesToWrite() > 0) {
    if (deadline.hasExpired()) throw stalled(int(socket.bytesToWrite()));
    if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) {
      if (deadline.hasExpired()) throw stalled(int(socket.bytesToWrite()));
      throw unreachable();
    }
  }
  // Written is not printed: the kernel holds what the printer has not acknowledged.
  for (int left = unsentBytes(socket); left > 0; left = unsentBytes(socket)) {
    if (deadline.hasExpired()) throw stalled(left);
    if (socket.state() != QAbstractSocket::ConnectedState) throw unreachable();
    QThread::msleep(static_cast<unsigned long>(kSendQueuePoll.count()));
  }
  socket.disconnectFromHost();
  if (socket.state() != QAbstractSocket::UnconnectedState) socket.abort();
}

Task<void> refused(const char* sentence) {
  throw std::runtime_error(sentence);
  co_return;
}

}  // namespace

std::optional<PrinterAddress> parsePrinterAddress(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  const qsizetype colon = trimmed.lastIndexOf(QChar(':'));
  if (colon <= 0) return PrinterAddress{trimmed, 9100};
  bool isNumber = false;
  const int port = trimmed.mid(colon + 1).toInt(&isNumber);
  if (!isNumber || port < 1 || port > 65535) return std::nullopt;
  return PrinterAddress{trimmed.left(colon), static_cast<quint16>(port)};
}

SerialWorker& NetworkPrinterSender::workerFor(const PrinterAddress& address) {
  const QString key = QStringLiteral("%1:%2").arg(address.host.toLower()).arg(address.port);
  std::unique_ptr<SerialWorker>& worker = workers_[key];
  if (!worker) worker = std::make_unique<SerialWorker>("printer " + key.toStdString());
  return *worker;
}

Task<void> NetworkPrinterSender::send(QString address, QByteArray bytes) {
  const std::optional<PrinterAddress> parsed = parsePrinterAddress(address);
  if (!parsed) return refused("Enter the kitchen printer IP, e.g. 192.168.1.50");
  return workerFor(*parsed).run(
      [target = *parsed, bytes = std::move(bytes), limits = limits_] { sendOverTcp(target, bytes, limits); });
}

const Provider<std::shared_ptr<NetworkPrinterSender>> networkPrinterSenderProvider{
    "networkPrinterSenderProvider", [](Ref&) { return std::make_shared<NetworkPrinterSender>(); }};

}  // namespace morvado
