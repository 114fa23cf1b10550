/*
 * Runs a printer screen over a private container that shares only the app paths with the tool's
 * container. Queue listing answers with two fixed names, and raw jobs are dropped with a result of
 * 0.
 */
#include "features/hardware/presentation/shot_printer_queues.h"

#include <QVBoxLayout>

namespace morvado {

namespace {

class TwoQueues final : public PrinterQueueClient {
 public:
  Task<QStringList> listQueues() override { co_return QStringList{"Counter TVS RP3160", "Kitchen Epson TM-T82"}; }
  Task<qint64> sendRaw(QString, QByteArray, QString) override { co_return 0; }
};

}  // namespace

ShotPrinterHost::ShotPrinterHost(ProviderContainer& toolContainer)
    : container_(std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
          appPathsProvider.overrideWithValue(toolContainer.read(appPathsProvider)),
          printerQueueClientProvider.overrideWithValue(std::static_pointer_cast<PrinterQueueClient>(std::make_shared<TwoQueues>())),
      })) {
  // The layout must exist once the constructor returns, because the shot code adds its screen
  // through layout().
  setLayout(new QVBoxLayout);
  layout()->setContentsMargins(0, 0, 0, 0);
}

// The widgets go before the container they read.
ShotPrinterHost::~ShotPrinterHost() { qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly)); }

}  // namespace morvado
