// The USB tab of the printer connect panel (on Linux: the system's printers):
// finds the printer queues with what keeps one from printing (stopped, not
// accepting jobs, off line), connects one as the receipt printer, test-prints,
// disconnects, switches auto-connect, and (on the Windows settings screen)
// creates a queue on a USB or LPT port with the built-in Windows text driver.
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/subscription.h"
#include "core/utils/task.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace morvado {

class UsbPrinterConnectPanel : public QWidget {
 public:
  UsbPrinterConnectPanel(ProviderContainer& container, bool showDriverInstaller,
                         std::function<void()> onConnected = {}, QWidget* parent = nullptr);
  ~UsbPrinterConnectPanel() override;

  const QStringList& queueNames() const { return queueNames_; }
  bool scanning() const { return scanning_; }
  // The queue cards as shown, for tests: the name and "Connected", "Available"
  // or the queue's problem ("Printer stopped (paused)").
  QStringList queueCardTexts() const;

  void scan();
  void connectQueue(const QString& name);

 private:
  using Self = QPointer<UsbPrinterConnectPanel>;
  static Task<void> scanOn(Self self, int generation);
  static Task<void> connectOn(Self self, QString name);
  static Task<void> testPrintOn(Self self);
  static Task<void> disconnectOn(Self self);
  static Task<void> loadPortsOn(Self self);
  static Task<void> installOn(Self self, QString port, QString name);
  static Task<void> scanAfterInstall(Self self);

  QWidget* buildDriverCard();
  void showPortsLoading(bool loading);
  void rebuildDevices();
  QString queueStateText(const QString& name) const;

  ProviderContainer& container_;
  bool showDriverInstaller_;
  std::function<void()> onConnected_;
  QStringList queueNames_;
  QHash<QString, QString> queueProblems_;  // what keeps a listed queue from printing
  bool scanning_ = false;
  int scanGeneration_ = 0;
  std::optional<QString> selectedPort_;
  bool installing_ = false;

  QLineEdit* printerName_ = nullptr;
  QComboBox* ports_ = nullptr;
  QProgressBar* portsLoading_ = nullptr;
  QToolButton* refreshPorts_ = nullptr;
  QLabel* installResult_ = nullptr;
  QPushButton* install_ = nullptr;
  QPushButton* scanButton_ = nullptr;
  QCheckBox* autoConnect_ = nullptr;
  QVBoxLayout* devices_ = nullptr;
  Subscription statusWatch_;
  Subscription autoConnectWatch_;
};

}  // namespace morvado
