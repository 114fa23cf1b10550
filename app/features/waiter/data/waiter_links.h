// The addresses a phone or a kitchen screen opens to reach the register,
// already carrying the pairing code: what the QR codes of the devices screen hold.
//
//   waiterWebLink("192.168.1.20", 8737, "482913") == "http://192.168.1.20:8737/?code=482913"
#pragma once

#include <QString>
#include <QStringList>

namespace morvado {

struct WaiterLink {
  QString host;
  int port = 0;
  QString pairingCode;

  QString text() const;
};

QString waiterWebLink(const QString& host, int port, const QString& code);
QString kitchenWebLink(const QString& host, int port, const QString& code);

// The register's LAN IPv4 addresses: no loopback or link-local ones, private
// ranges (192.168/16, 10/8, 172.16/12) first, each group in the system's order,
// no repeats. Empty when the system cannot say.
QStringList lanAddresses();
// The same rule on a list of addresses as the system listed them.
QStringList orderLanAddresses(const QStringList& listed);

}  // namespace morvado
