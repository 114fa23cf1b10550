// What the waiter devices page shows, drawn from one WaiterDevicesInputs: the
// service switch, the warnings, how to connect a phone, KOT printing, the
// devices waiting for approval, the paired ones and the recent orders. It
// changes nothing itself; its buttons report through signals.
#pragma once

#include "features/waiter/data/waiter_server_state.h"

#include <QCheckBox>
#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace morvado {

class Card;
class WaiterBigValue;
class WaiterQrTile;

struct WaiterDevicesInputs {
  WaiterServerState server;
  quint16 port = 8737;  // the bound port, else the one it listens on
  bool tableManagement = false;
  bool printerConnected = false;
  bool printKot = true;
  QDateTime now;
};

class WaiterDevicesView : public QWidget {
  Q_OBJECT

 public:
  explicit WaiterDevicesView(QWidget* parent = nullptr);

  void present(const WaiterDevicesInputs& inputs);

  QCheckBox* serviceSwitch() const { return service_; }
  QLabel* errorLabel() const { return error_; }
  QPushButton* tryAgainButton() const { return tryAgain_; }
  QWidget* tableWarning() const { return tableWarning_; }
  QWidget* printerWarning() const { return printerWarning_; }
  QWidget* connectCard() const;
  QLabel* noCameraLabel() const { return noCamera_; }
  QWidget* qrRow() const { return qrRow_; }
  WaiterQrTile* waiterQr() const { return waiterQr_; }
  WaiterQrTile* kitchenQr() const { return kitchenQr_; }
  WaiterBigValue* addressValue() const { return address_; }
  WaiterBigValue* codeValue() const { return code_; }
  QPushButton* refreshAddressButton() const { return refreshAddress_; }
  QPushButton* newCodeButton() const { return newCode_; }
  QCheckBox* kotSwitch() const { return printKot_; }
  QWidget* approvalCard() const;
  QWidget* pairedCard() const;
  QLabel* pairedTitle() const { return pairedTitle_; }
  QWidget* recentCard() const;

 signals:
  void serviceToggled(bool on);
  void tryAgainPressed();
  void turnOnTablesPressed();
  void connectPrinterPressed();
  void refreshAddressPressed();
  void newCodePressed();
  void printKotToggled(bool on);
  void allowPressed(const QString& tokenHash);
  void removePressed(const QString& tokenHash);

 private:
  void showApprovals(const WaiterDevicesInputs& inputs);
  void showPaired(const WaiterDevicesInputs& inputs);
  void showRecent(const WaiterDevicesInputs& inputs);
  QWidget* warning(const QString& text, const QString& action, QPushButton** button);

  QWidget* enabledPart_;
  QCheckBox* service_;
  QLabel* error_;
  QPushButton* tryAgain_;
  QWidget* tableWarning_;
  QWidget* printerWarning_;
  Card* connect_;
  QLabel* noCamera_;
  QWidget* qrRow_;
  WaiterQrTile* waiterQr_;
  WaiterQrTile* kitchenQr_;
  WaiterBigValue* address_;
  WaiterBigValue* code_;
  QPushButton* refreshAddress_;
  QPushButton* newCode_;
  QCheckBox* printKot_;
  Card* approval_;
  QVBoxLayout* approvalRows_;
  Card* paired_;
  QLabel* pairedTitle_;
  QVBoxLayout* pairedRows_;
  Card* recent_;
  QVBoxLayout* recentRows_;
};

}  // namespace morvado
