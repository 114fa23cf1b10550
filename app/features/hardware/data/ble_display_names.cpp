/*
 * Picks a readable name for a device by trying candidates in order of preference and falling back
 * to its address. Names heard in advertisements come first, looked up by normalised address, then
 * the names the scan or the transport holds. A candidate counts only if it passes the usability
 * test, so placeholders never hide a real name further down.
 */
#include "features/hardware/data/ble_display_names.h"

#include <initializer_list>

namespace morvado {

namespace {

// Tries the normalised address first, then the id as given, for identifiers that are stored under
// another form.
std::optional<QString> windowsNameFor(const QString& remoteId, const BleWindowsNames& names) {
  if (names.isEmpty()) return std::nullopt;
  if (auto found = names.constFind(normalizeBleAddress(remoteId)); found != names.constEnd()) return *found;
  if (auto found = names.constFind(remoteId); found != names.constEnd()) return *found;
  return std::nullopt;
}

QString firstUsable(const QString& remoteId, std::initializer_list<QString> candidates) {
  for (const QString& candidate : candidates) {
    if (isUsableBleDisplayName(candidate)) return candidate.trimmed();
  }
  return formatBleAddressFallback(remoteId);
}

}  // namespace

bool isUsableBleDisplayName(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return false;
  const QString lower = trimmed.toLower();
  return lower != QStringLiteral("n/a") && lower != QStringLiteral("unknown") && lower != QStringLiteral("null");
}

// Turns " aa-bb-cc " into "AA:BB:CC", so that both spellings meet in one map key.
QString normalizeBleAddress(const QString& text) { return text.trimmed().toUpper().replace(QChar('-'), QChar(':')); }

QString formatBleAddressFallback(const QString& address) {
  const QString trimmed = address.trimmed();
  if (trimmed.isEmpty()) return QStringLiteral("Unknown Device");
  // Short identifiers come back bare: "printer1" has 8 characters and stays as it is, while one of
  // 17 or more is wrapped as "Device (...)".
  if (trimmed.size() < 17) return trimmed;
  return QStringLiteral("Device (%1)").arg(trimmed);
}

std::optional<QString> nameFromAdStructures(const std::vector<BleAdStructure>& structures) {
  // The outer loop runs over the types, so a usable type 9 name wins even when a type 8 structure
  // stands before it.
  for (const int type : {9, 8}) {
    for (const BleAdStructure& structure : structures) {
      if (structure.type != type || structure.data.isEmpty()) continue;
      const QString name = QString::fromUtf8(structure.data).trimmed();
      if (isUsableBleDisplayName(name)) return name;
    }
  }
  return std::nullopt;
}

std::optional<QString> resolveNameFromWinBleDevice(const BleAdvertisement& advertisement) {
  const QString local = advertisement.localName.trimmed();
  if (isUsableBleDisplayName(local)) return local;
  return nameFromAdStructures(advertisement.structures);
}

QString bleDeviceDisplayName(const BleDevice& device, const BleWindowsNames& windowsNames,
                             const BleTransport& transport) {
  return firstUsable(device.remoteId, {windowsNameFor(device.remoteId, windowsNames).value_or(QString()),
                                       transport.rememberedPlatformName(device.remoteId),
                                       transport.rememberedAdvertisedName(device.remoteId)});
}

QString bleScanDisplayName(const BleScanResult& result, const BleWindowsNames& windowsNames,
                           const BleTransport& transport) {
  const QString& id = result.device.remoteId;
  return firstUsable(id, {windowsNameFor(id, windowsNames).value_or(QString()), result.advertisedName,
                          result.device.platformName, transport.rememberedAdvertisedName(id)});
}

}  // namespace morvado
