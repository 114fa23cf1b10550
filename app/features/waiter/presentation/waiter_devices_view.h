// What the waiter devices page shows, drawn from one WaiterDevicesInputs: the
// service switch, the warnings, how to connect a phone, KOT printing, the
// devices waiting for approval, the paired ones and the recent orders. It
// changes nothing itself; its buttons report through signals. Drawn again, it
// makes rows only for what it did not show before.
#pragma once

#include "features/waiter/data/waiter_server_state.h"

#include <QCheckBox>
#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <map>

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
  // The rows of one list by what they show, kept while it is shown. Rows are
  // made, dropped, shown and hidden while the list's card is hidden (`hush`):
  // in a shown card, each would lay the whole page out again on the spot.
  struct ShownRows {
    QWidget* card = nullptr;
    QVBoxLayout* layout = nullptr;
    std::map<QString, QWidget*> byKey;
    QStringList keys;  // in the order shown
    bool hushed = false;
    bool cardShown = false;  // before it was hushed
    void hush();
    void unhush();
  };
  // The rows of `keys` in that order; `make(index)` makes the row of a key not
  // shown before, `update(index, row)`, when given, brings every row in line.
  void showRows(ShownRows& rows, const QStringList& keys, const std::function<QWidget*(int)>& make,
                const std::function<void(int, QWidget*)>& update = {});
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
  ShownRows approvalRows_;
  Card* paired_;
  QLabel* pairedTitle_;
  QLabel* nonePaired_;
  ShownRows pairedRows_;
  Card* recent_;
  ShownRows recentRows_;
};

}  // namespace morvado
