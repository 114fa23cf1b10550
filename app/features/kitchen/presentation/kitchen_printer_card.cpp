#include "features/kitchen/presentation/kitchen_printer_card.h"

#include "core/logging/error_text.h"
#include "core/utils/subscription.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/card.h"
#include "core/widgets/theme_roles.h"
#include "features/hardware/data/printer_service.h"
#include "features/hardware/data/raw_test_page.h"
#include "features/hardware/presentation/device_snack_colors.h"
#include "features/kitchen/data/kitchen_output.h"
#include "features/settings/data/receipt_output_settings.h"
#include "features/settings/presentation/settings_tiles.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <chrono>

namespace morvado {

namespace {

constexpr auto kMessageTime = std::chrono::seconds(4);

QString destinationOf(KitchenPrinterMode mode, const QString& queue, const QString& address) {
  switch (mode) {
    case KitchenPrinterMode::same:
      return QStringLiteral("Bill printer");
    case KitchenPrinterMode::system:
      return queue.isEmpty() ? QStringLiteral("Printer queue (not chosen)") : queue;
    case KitchenPrinterMode::network:
      return address.isEmpty() ? QStringLiteral("Network printer (no IP yet)") : QStringLiteral("Network printer ") + address;
    case KitchenPrinterMode::none:
      return QStringLiteral("Kitchen display only");
  }
  return QString();
}

}  // namespace

KitchenPrinterCard::KitchenPrinterCard(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* card = new Card(this);
  outer->addWidget(card);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(16, 14, 16, 14);
  column->setSpacing(6);
  column->addWidget(sectionHeading(QStringLiteral("Kitchen printer"), card));
  destination_ = new QLabel(card);
  destination_->setWordWrap(true);
  setTextStyle(destination_, TextStyle::bodySmall);
  column->addWidget(destination_);

  const struct {
    KitchenPrinterMode mode;
    const char* icon;
    const char* title;
    const char* subtitle;
  } choices[] = {
      {KitchenPrinterMode::same, "print", "Bill printer", "KOTs print on the receipt printer, with their own cut."},
      {KitchenPrinterMode::system, "desktop_windows", "Another printer on this computer",
       "A second printer installed on this computer, in the kitchen."},
      {KitchenPrinterMode::network, "lan", "Network printer (IP)", "A kitchen printer on the shop's network, port 9100."},
      {KitchenPrinterMode::none, "tv", "Kitchen display only", "No ticket is printed; the kitchen reads orders on screen."},
  };
  for (const auto& choice : choices) {
    auto* tile = new OptionTile(QString::fromLatin1(choice.icon), QString::fromLatin1(choice.title),
                                QString::fromLatin1(choice.subtitle), card);
    options_[choice.mode] = tile;
    column->addWidget(tile);
    connect(tile, &OptionTile::clicked, this,
            [this, mode = choice.mode] { spawn(container_.notifier(kitchenPrinterModeProvider)->setMode(mode)); });
    if (choice.mode == KitchenPrinterMode::system) {
      queue_ = new QComboBox(card);
      queue_->setObjectName(QStringLiteral("kitchenQueue"));
      column->addWidget(queue_);
      connect(queue_, &QComboBox::textActivated, this,
              [this](const QString& name) { spawn(container_.notifier(kitchenPrinterQueueProvider)->set(name)); });
    }
    if (choice.mode == KitchenPrinterMode::network) {
      address_ = new QLineEdit(card);
      address_->setObjectName(QStringLiteral("kitchenAddress"));
      address_->setPlaceholderText(QStringLiteral("e.g. 192.168.1.50"));
      column->addWidget(address_);
      connect(address_, &QLineEdit::editingFinished, this, [this] {
        const QString typed = address_->text().trimmed();
        if (typed != container_.read(kitchenPrinterAddressProvider)) {
          spawn(container_.notifier(kitchenPrinterAddressProvider)->set(typed));
        }
      });
    }
  }
  test_ = new QPushButton(QStringLiteral("Test kitchen printer"), card);
  setButtonKind(test_, ButtonKind::outlined);
  column->addWidget(test_, 0, Qt::AlignLeft);
  connect(test_, &QPushButton::clicked, this, [this] { spawn(sendTestPage(QPointer(this), &container_)); });

  refresh();
  keepUntilDestroyed(this, container_.listen(kitchenPrinterModeProvider, [this](KitchenPrinterMode) { refresh(); }));
  keepUntilDestroyed(this, container_.listen(kitchenPrinterQueueProvider, [this](const QString&) { refresh(); }));
  keepUntilDestroyed(this, container_.listen(kitchenPrinterAddressProvider, [this](const QString&) { refresh(); }));
  spawn(loadQueues(QPointer(this), &container_));
}

QString KitchenPrinterCard::destinationText() const { return destination_->text(); }

void KitchenPrinterCard::refresh() {
  const KitchenPrinterMode mode = container_.read(kitchenPrinterModeProvider);
  const QString queue = container_.read(kitchenPrinterQueueProvider);
  const QString address = container_.read(kitchenPrinterAddressProvider);
  destination_->setText(QStringLiteral("Where KOTs print: ") + destinationOf(mode, queue, address));
  for (const auto& [choice, tile] : options_) tile->setMarked(choice == mode);
  queue_->setVisible(mode == KitchenPrinterMode::system);
  address_->setVisible(mode == KitchenPrinterMode::network);
  if (!address_->hasFocus() && address_->text() != address) address_->setText(address);
  const QSignalBlocker quiet(queue_);
  if (!queue.isEmpty() && queue_->findText(queue) < 0) queue_->addItem(queue);
  queue_->setCurrentIndex(queue.isEmpty() ? -1 : queue_->findText(queue));
  test_->setEnabled(mode != KitchenPrinterMode::none);
}

Task<void> KitchenPrinterCard::loadQueues(QPointer<KitchenPrinterCard> self, ProviderContainer* container) {
  const QStringList queues = co_await container->read(printerServiceProvider)->getUsbPrinters();
  if (!self) co_return;
  {
    const QSignalBlocker quiet(self->queue_);
    for (const QString& queue : queues) {
      if (self->queue_->findText(queue) < 0) self->queue_->addItem(queue);
    }
  }
  self->refresh();
}

Task<void> KitchenPrinterCard::sendTestPage(QPointer<KitchenPrinterCard> self, ProviderContainer* container) {
  const QByteArray bytes = getTestPrintBytes(container->read(autoCutProvider), container->read(paperWidthProvider),
                                             container->read(clockProvider)->now());
  std::exception_ptr failure;
  try {
    co_await sendToKitchenPrinter(container, bytes);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    showAppSnackBar(QStringLiteral("Kitchen printer test failed: ") + errorText(failure), kDeviceSnackRed, kMessageTime);
  } else {
    showAppSnackBar(QStringLiteral("Test page sent to the kitchen printer"), kSnackBarGreen, kMessageTime);
  }
}

}  // namespace morvado
