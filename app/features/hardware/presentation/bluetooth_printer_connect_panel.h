// The Bluetooth tab of the printer connect panel: scans for Bluetooth LE
// printers, connects one, shows and disconnects the connected one. All it
// shows comes from the Bluetooth manager's providers.
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/subscription.h"
#include "core/utils/task.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace morvado {

struct BleScanResult;


class BluetoothPrinterConnectPanel : public QWidget {
 public:
  BluetoothPrinterConnectPanel(ProviderContainer& container, std::function<void()> onConnected = {},
                               QWidget* parent = nullptr);
  ~BluetoothPrinterConnectPanel() override;

 private:
  using Self = QPointer<BluetoothPrinterConnectPanel>;
  static Task<void> openOn(Self self);
  static Task<void> scanOn(Self self);
  static Task<void> connectOn(Self self, BleScanResult result, QString name);

  void rebuild();

  ProviderContainer& container_;
  std::function<void()> onConnected_;
  QLabel* offNotice_ = nullptr;
  QPushButton* scanButton_ = nullptr;
  QVBoxLayout* devices_ = nullptr;
  std::vector<Subscription> watches_;
};

}  // namespace morvado
