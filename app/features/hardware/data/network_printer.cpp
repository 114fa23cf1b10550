/*
 * Delivers tickets over TCP, with the jobs for one address running one after another on that
 * address's worker. Each job connects, writes the ticket, waits for the kernel's queue to drain
 * where the system can report it, and then asks for the printer's status unless told to trust the
 * bytes. A failure up to the end of delivery resets the connection and throws a plain
 * runtime_error; a bad or missing answer afterwards closes normally and throws PrintNotConfirmed,
 * because the ticket may already be on paper.
 */
#include "features/hardware/data/network_printer.h"

#include "features/hardware/data/esc_pos_status.h"
#include "features/hardware/data/print_not_confirmed.h"

#include <QDeadlineTimer>
#include <QTcpSocket>
#include <QThread>

#include <cstring>
#include <stdexcept>

#ifdef __linux__
#include <linux/sockios.h>
#include <sys/ioctl.h>
#endif
#ifdef _WIN32
#include <winsock2.h>
#else
#include <sys/socket.h>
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
  // A negative count ends the wait in deliver() at once, so on such systems delivery counts as
  // done when the socket has written its bytes.
  return -1;
}

// What the kernel knows went wrong with the connection (the printer reset
// it), which the socket itself learns only from an event loop this thread
// does not run while it waits for the printer to take the bytes.
std::optional<QString> connectionError(const QTcpSocket& socket) {
#ifdef __linux__
  int error = 0;
  socklen_t length = sizeof error;
  // Reading SO_ERROR also clears it, so a second call would not see the same error; deliver()
  // therefore throws on the first one it gets.
  if (getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_ERROR, &error, &length) == 0 &&
      error != 0) {
    return QString::fromLocal8Bit(std::strerror(error));
  }
#else
  Q_UNUSED(socket);
#endif
  return std::nullopt;
}

// Closed with a reset instead of a farewell: a plain close would leave the
// kernel delivering what it still holds, and the printer would get the rest
// of a ticket the register reported as not taken.
void resetConnection(QTcpSocket& socket) {
  const qintptr descriptor = socket.socketDescriptor();
  // There is no descriptor when no connection was opened, for example after a failed host lookup;
  // then abort() alone is enough.
  if (descriptor != -1) {
    linger noLinger{};
    noLinger.l_onoff = 1;
    // Lingering switched on with a time of zero makes the close discard queued bytes and send a
    // reset. It must be set before abort() closes the descriptor.
    noLinger.l_linger = 0;
#ifdef _WIN32
    setsockopt(static_cast<SOCKET>(descriptor), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&noLinger),
               sizeof noLinger);
#else
    setsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_LINGER, &noLinger, sizeof noLinger);
#endif
  }
  socket.abort();
}

QString seconds(std::chrono::milliseconds limit) { return QString::number(double(limit.count()) / 1000); }

// One delivery on one connection, used once. It keeps references to the address and the bytes, so
// both must outlive run(). The socket is a member, so it is created on the thread that constructs
// the delivery, which must also be the one that runs it.
class TcpDelivery {
 public:
  TcpDelivery(const PrinterAddress& address, const QByteArray& bytes, NetworkPrinterLimits limits)
      : address_(address), bytes_(bytes), limits_(limits) {}

  NetworkSendOutcome run(PrinterStatusCheck check) {
    socket_.connectToHost(address_.host, address_.port);
    if (!socket_.waitForConnected(static_cast<int>(limits_.connect.count()))) throw unreachable();
    // Started only after connecting, so a slow connection takes nothing from the write limit. The
    // same deadline covers both writing and waiting for the acknowledgement.
    const QDeadlineTimer deadline(limits_.write);
    deliver(bytes_, deadline);
    if (check == PrinterStatusCheck::trustBytes) {
      close();
      return {};
    }
    // Only the ticket must be taken whole; the question goes out as the answer is awaited.
    socket_.write(escPosStatusRequest());
    const std::optional<EscPosStatus> status = awaitStatus();
    close();
    // An answer that rules out printing throws for learn as well as for confirm; the two differ
    // only when no answer comes.
    if (status && !status->canPrint()) {
      throw PrintNotConfirmed(QStringLiteral("Kitchen printer at %1 took the ticket but says it is %2; it may print "
                                             "once that is put right.")
                                  .arg(where(), status->online ? QStringLiteral("out of paper")
                                                               : QStringLiteral("off line"))
                                  .toStdString());
    }
    if (!status && check == PrinterStatusCheck::confirm) {
      throw PrintNotConfirmed(QStringLiteral("Kitchen printer at %1 took the ticket but did not confirm it printed "
                                             "(no status answer within %2 s).")
                                  .arg(where(), seconds(limits_.status))
                                  .toStdString());
    }
    // False is possible here only for learn, since confirm without an answer has thrown above.
    return {.statusAnswered = status.has_value()};
  }

 private:
  QString where() const { return QStringLiteral("%1:%2").arg(address_.host).arg(address_.port); }

  // The error text is fetched as an argument, before the other overload resets the socket, so it
  // still describes the original failure.
  std::runtime_error unreachable() { return unreachable(socket_.errorString()); }
  std::runtime_error unreachable(const QString& reason) {
    resetConnection(socket_);
    return std::runtime_error(
        QStringLiteral("Kitchen printer at %1 is not reachable (%2).").arg(where(), reason).toStdString());
  }

  // The caller counts the bytes left before calling, because the reset throws the queue away.
  std::runtime_error stalled(int left) {
    resetConnection(socket_);
    return std::runtime_error(QStringLiteral("Kitchen printer at %1 did not take the whole ticket within %2 s (%3 of "
                                             "%4 bytes not taken); it may have printed in part.")
                                  .arg(where(), seconds(limits_.write))
                                  .arg(left)
                                  .arg(bytes_.size())
                                  .toStdString());
  }

  // Until the printer acknowledged every byte, not merely until they left the socket.
  void deliver(const QByteArray& bytes, const QDeadlineTimer& deadline) {
    if (socket_.write(bytes) != bytes.size()) throw unreachable();
    while (socket_.bytesToWrite() > 0) {
      if (deadline.hasExpired()) throw stalled(int(socket_.bytesToWrite()));
      if (!socket_.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) {
        // waitForBytesWritten() returns false both on a timeout and on an error; the deadline
        // tells a printer that stopped reading from a lost connection.
        if (deadline.hasExpired()) throw stalled(int(socket_.bytesToWrite()));
        throw unreachable();
      }
    }
    // The socket's own buffer is empty by now, but the kernel may still hold bytes the printer has
    // not acknowledged. This polls every 10 ms until none are left, the deadline passes or the
    // connection fails.
    for (int left = unsentBytes(socket_); left > 0; left = unsentBytes(socket_)) {
      if (deadline.hasExpired()) throw stalled(left);
      if (socket_.state() != QAbstractSocket::ConnectedState) throw unreachable();
      if (const std::optional<QString> error = connectionError(socket_)) throw unreachable(*error);
      QThread::msleep(static_cast<unsigned long>(kSendQueuePoll.count()));
    }
  }

  std::optional<EscPosStatus> awaitStatus() {
    const QDeadlineTimer deadline(limits_.status);
    QByteArray answer;
    for (;;) {
      // The answer may arrive in pieces, so it is collected and read again from its start each
      // time. Reading before the deadline check means bytes that are already there still count.
      answer += socket_.readAll();
      if (std::optional<EscPosStatus> status = readEscPosStatus(answer)) return status;
      if (deadline.hasExpired() || socket_.state() != QAbstractSocket::ConnectedState) return std::nullopt;
      socket_.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
    }
  }

  void close() {
    socket_.disconnectFromHost();
    // The thread runs no event loop that could finish a pending disconnect, so a socket not yet
    // closed is closed here.
    if (socket_.state() != QAbstractSocket::UnconnectedState) socket_.abort();
  }

  const PrinterAddress& address_;
  const QByteArray& bytes_;
  NetworkPrinterLimits limits_;
  QTcpSocket socket_;
};

Task<NetworkSendOutcome> refused(const char* sentence) {
  throw std::runtime_error(sentence);
  // Never reached, but it makes this function a coroutine, so the error is carried by the task and
  // surfaces where the caller awaits it, not inside send().
  co_return NetworkSendOutcome{};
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
  // The host is lowercased so that "Kitchen:9100" and "kitchen:9100" share one worker and keep
  // their order. Entries are not removed, so a worker lives as long as the sender.
  const QString key = QStringLiteral("%1:%2").arg(address.host.toLower()).arg(address.port);
  std::unique_ptr<SerialWorker>& worker = workers_[key];
  if (!worker) worker = std::make_unique<SerialWorker>("printer " + key.toStdString());
  return *worker;
}

Task<NetworkSendOutcome> NetworkPrinterSender::send(QString address, QByteArray bytes, PrinterStatusCheck check) {
  const std::optional<PrinterAddress> parsed = parsePrinterAddress(address);
  if (!parsed) return refused("Enter the kitchen printer IP, e.g. 192.168.1.50");
  // The job owns copies of the address, bytes and limits, since it can run long after this call
  // returned and TcpDelivery only refers to the first two.
  return workerFor(*parsed).run([target = *parsed, bytes = std::move(bytes), limits = limits_, check] {
    return TcpDelivery(target, bytes, limits).run(check);
  });
}

const Provider<std::shared_ptr<NetworkPrinterSender>> networkPrinterSenderProvider{
    "networkPrinterSenderProvider", [](Ref&) { return std::make_shared<NetworkPrinterSender>(); }};

}  // namespace morvado
