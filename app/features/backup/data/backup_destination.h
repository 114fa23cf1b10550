// Where the daily backup goes: Google Drive or the maker's backup service,
// stored as "drive" or "php".
#pragma once

#include <QString>

namespace morvado {

enum class BackupDestination { drive, php };

inline QString backupDestinationName(BackupDestination destination) {
  return destination == BackupDestination::php ? QStringLiteral("php") : QStringLiteral("drive");
}

// "php" is the maker's service; every other text Google Drive.
inline BackupDestination backupDestinationNamed(const QString& name) {
  return name == QStringLiteral("php") ? BackupDestination::php : BackupDestination::drive;
}

}  // namespace morvado
