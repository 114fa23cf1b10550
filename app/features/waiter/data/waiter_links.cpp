/*
 * Builds the web links that carry a pairing code and picks the IPv4 addresses to put in them.
 * Links for waiters and kitchen screens differ only in their path. Address listing first filters
 * what the system reports, then hands the texts to a separate ordering step that works on any
 * list.
 */
#include "features/waiter/data/waiter_links.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QUrl>

namespace morvado {

namespace {

QString linkWithPath(const QString& host, int port, const QString& code, const QString& path) {
  QUrl url;
  url.setScheme(QStringLiteral("http"));
  url.setHost(host);
  url.setPort(port);
  url.setPath(path);
  // The code is escaped first, so "a&b" travels as "a%26b" and cannot start a second query item.
  url.setQuery(QStringLiteral("code=") + QString::fromLatin1(QUrl::toPercentEncoding(code)), QUrl::StrictMode);
  return url.toString(QUrl::FullyEncoded);
}

bool isPrivateAddress(const QString& address) {
  // Covers 172.16. to 172.31. only. The closing dot makes the second number match as a whole.
  static const QRegularExpression range172(QStringLiteral(R"(^172\.(1[6-9]|2\d|3[01])\.)"));
  return address.startsWith(QLatin1String("192.168.")) || address.startsWith(QLatin1String("10.")) ||
         range172.match(address).hasMatch();
}

}  // namespace

QString WaiterLink::text() const { return waiterWebLink(host, port, pairingCode); }

QString waiterWebLink(const QString& host, int port, const QString& code) {
  return linkWithPath(host, port, code, QStringLiteral("/"));
}

QString kitchenWebLink(const QString& host, int port, const QString& code) {
  return linkWithPath(host, port, code, QStringLiteral("/kitchen"));
}

QStringList orderLanAddresses(const QStringList& listed) {
  QStringList privateOnes;
  QStringList others;
  for (const QString& address : listed) {
    // Repeated here although lanAddresses() already skips link-local ones, because this function
    // also takes lists from other callers.
    if (address.startsWith(QLatin1String("169.254."))) continue;
    (isPrivateAddress(address) ? privateOnes : others) << address;
  }
  QStringList ordered = privateOnes + others;
  ordered.removeDuplicates();
  return ordered;
}

QStringList lanAddresses() {
  QStringList listed;
  for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
    for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
      const QHostAddress address = entry.ip();
      if (address.protocol() != QAbstractSocket::IPv4Protocol || address.isLoopback() || address.isLinkLocal()) continue;
      listed << address.toString();
    }
  }
  return orderLanAddresses(listed);
}

}  // namespace morvado
