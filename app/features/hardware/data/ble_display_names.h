// Readable names for Bluetooth LE devices, from the names Windows
// advertisements carry, the system's name and the advertised one, with the
// address as the last resort.
#pragma once

#include "features/hardware/data/ble_transport.h"

#include <QHash>

#include <optional>

namespace morvado {

using BleWindowsNames = QHash<QString, QString>;  // normalised address -> advertised name

bool isUsableBleDisplayName(const QString& text);
QString normalizeBleAddress(const QString& text);
QString formatBleAddressFallback(const QString& address);
// The complete local name (type 9) before the shortened one (type 8).
std::optional<QString> nameFromAdStructures(const std::vector<BleAdStructure>& structures);
std::optional<QString> resolveNameFromWinBleDevice(const BleAdvertisement& advertisement);

QString bleDeviceDisplayName(const BleDevice& device, const BleWindowsNames& windowsNames,
                             const BleTransport& transport);
QString bleScanDisplayName(const BleScanResult& result, const BleWindowsNames& windowsNames,
                           const BleTransport& transport);

}  // namespace morvado
