/*
 * Talks to the system's print queues by sending named methods over a platform channel and reading
 * the loosely typed answers into plain structs. Missing or oddly typed list and flag fields fall
 * back to mild defaults, while an unreadable printer list throws. The base class's own bodies
 * serve clients that can only list and send: they give bare names, untracked jobs and a refusal to
 * cancel.
 */
#include "features/hardware/data/printer_queue_client.h"

#include "core/services/platform_channel.h"

#include <stdexcept>

namespace morvado {

namespace {

// An absent key, a value that is no list and entries that are not strings are passed over without
// an error, so the result may be shorter than the list, or empty.
QStringList textList(const vitrail::EncodableValue& map, const char* key) {
  QStringList texts;
  const vitrail::EncodableValue* value = vitrail::findValue(map, key);
  if (const auto* list = value != nullptr ? value->as<vitrail::EncodableList>() : nullptr) {
    for (const vitrail::EncodableValue& item : *list) {
      if (const auto* text = item.as<std::string>()) texts << QString::fromStdString(*text);
    }
  }
  return texts;
}

// An empty word is unreported, and a word not named here counts as waiting: pending, processing
// and stopped all leave the job in its queue.
PrintJobPhase phaseOf(const QString& state) {
  if (state == QLatin1String("completed")) return PrintJobPhase::completed;
  if (state == QLatin1String("canceled") || state == QLatin1String("aborted")) return PrintJobPhase::failed;
  if (state == QLatin1String("unknown")) return PrintJobPhase::untracked;
  if (state.isEmpty()) return PrintJobPhase::unreported;
  return PrintJobPhase::waiting;
}

class ChannelPrinterQueueClient final : public PrinterQueueClient {
 public:
  explicit ChannelPrinterQueueClient(std::shared_ptr<PlatformMessenger> messenger)
      : channel_(std::move(messenger), "morvado/printer_queues") {}

  // Built on queueStates, the reverse of the base class, where queueStates calls listQueues. This
  // class must therefore keep its own queueStates: the inherited one would call back here without
  // end.
  Task<QStringList> listQueues() override {
    std::vector<PrinterQueueInfo> queues = co_await queueStates();
    QStringList names;
    for (const PrinterQueueInfo& queue : queues) names.append(queue.name);
    co_return names;
  }

  Task<std::vector<PrinterQueueInfo>> queueStates() override {
    const vitrail::EncodableValue answer = co_await channel_.invokeMethod("listPrinters");
    const auto* printers = answer.as<vitrail::EncodableList>();
    // An answer that is not a list is an error, so that it is not mistaken for a system without
    // printers.
    if (printers == nullptr) throw std::runtime_error("The printer list could not be read.");
    std::vector<PrinterQueueInfo> queues;
    for (const vitrail::EncodableValue& printer : *printers) {
      const vitrail::EncodableValue* accepting = vitrail::findValue(printer, "acceptingJobs");
      // The queue counts as accepting unless the answer holds an explicit false; a missing or
      // non-boolean acceptingJobs gives true.
      queues.push_back({.name = QString::fromStdString(vitrail::textValue(printer, "name")),
                        .stopped = vitrail::textValue(printer, "state") == "stopped",
                        .reasons = textList(printer, "stateReasons"),
                        .acceptingJobs = accepting == nullptr || accepting->as<bool>() == nullptr ||
                                         *accepting->as<bool>()});
    }
    co_return queues;
  }

  Task<qint64> sendRaw(QString queue, QByteArray bytes, QString jobName) override {
    vitrail::EncodableMap job;
    job.emplace("printer", queue.toStdString());
    job.emplace("bytes", vitrail::EncodableBytes(bytes.begin(), bytes.end()));
    job.emplace("jobName", jobName.toStdString());
    const vitrail::EncodableValue answer = co_await channel_.invokeMethod("printRaw", vitrail::EncodableValue(std::move(job)));
    co_return answer.integer().value_or(0);
  }

  Task<PrintJobState> waitForJob(QString queue, qint64 job, std::chrono::milliseconds wait) override {
    vitrail::EncodableMap arguments;
    arguments.emplace("printer", queue.toStdString());
    // The cast picks the exact type: qint64 is long long, while std::int64_t is long on 64-bit
    // Linux.
    arguments.emplace("job", std::int64_t(job));
    arguments.emplace("waitMs", std::int64_t(wait.count()));
    const vitrail::EncodableValue answer =
        co_await channel_.invokeMethod("waitForJob", vitrail::EncodableValue(std::move(arguments)));
    const QString state = QString::fromStdString(vitrail::textValue(answer, "state"));
    co_return PrintJobState{.phase = phaseOf(state),
                            .state = state,
                            .reasons = textList(answer, "reasons"),
                            .message = QString::fromStdString(vitrail::textValue(answer, "message"))};
  }

  Task<void> cancelJob(QString queue, qint64 job) override {
    vitrail::EncodableMap arguments;
    arguments.emplace("printer", queue.toStdString());
    arguments.emplace("job", std::int64_t(job));
    co_await channel_.invokeMethod("cancelJob", vitrail::EncodableValue(std::move(arguments)));
  }

 private:
  PlatformChannel channel_;
};

}  // namespace

Task<std::vector<PrinterQueueInfo>> PrinterQueueClient::queueStates() {
  const QStringList names = co_await listQueues();
  std::vector<PrinterQueueInfo> queues;
  for (const QString& name : names) queues.push_back({.name = name});
  co_return queues;
}

Task<PrintJobState> PrinterQueueClient::waitForJob(QString, qint64, std::chrono::milliseconds) {
  co_return PrintJobState{};
}

Task<void> PrinterQueueClient::cancelJob(QString, qint64) {
  throw std::runtime_error("This system cannot take a print job back.");
  // Never reached, but its presence makes the function a coroutine, so the exception comes out
  // when the task is awaited and not at the call.
  co_return;
}

const Provider<std::shared_ptr<PrinterQueueClient>> printerQueueClientProvider{
    "printerQueueClientProvider", [](Ref& ref) -> std::shared_ptr<PrinterQueueClient> {
      return std::make_shared<ChannelPrinterQueueClient>(ref.read(platformMessengerProvider));
    }};

}  // namespace morvado
