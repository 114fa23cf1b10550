#include "features/hardware/data/printer_queue_client.h"

#include "core/services/platform_channel.h"

#include <stdexcept>

namespace morvado {

namespace {

class ChannelPrinterQueueClient final : public PrinterQueueClient {
 public:
  explicit ChannelPrinterQueueClient(std::shared_ptr<PlatformMessenger> messenger)
      : channel_(std::move(messenger), "morvado/printer_queues") {}

  Task<QStringList> listQueues() override {
    const vitrail::EncodableValue answer = co_await channel_.invokeMethod("listPrinters");
    const auto* printers = answer.as<vitrail::EncodableList>();
    if (printers == nullptr) throw std::runtime_error("The printer list could not be read.");
    QStringList names;
    for (const vitrail::EncodableValue& printer : *printers) {
      names.append(QString::fromStdString(vitrail::textValue(printer, "name")));
    }
    co_return names;
  }

  Task<void> sendRaw(QString queue, QByteArray bytes, QString jobName) override {
    vitrail::EncodableMap job;
    job.emplace("printer", queue.toStdString());
    job.emplace("bytes", vitrail::EncodableBytes(bytes.begin(), bytes.end()));
    job.emplace("jobName", jobName.toStdString());
    co_await channel_.invokeMethod("printRaw", vitrail::EncodableValue(std::move(job)));
  }

 private:
  PlatformChannel channel_;
};

}  // namespace

const Provider<std::shared_ptr<PrinterQueueClient>> printerQueueClientProvider{
    "printerQueueClientProvider", [](Ref& ref) -> std::shared_ptr<PrinterQueueClient> {
      return std::make_shared<ChannelPrinterQueueClient>(ref.read(platformMessengerProvider));
    }};

}  // namespace morvado
