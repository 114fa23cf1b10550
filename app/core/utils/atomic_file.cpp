#include "core/utils/atomic_file.h"

#include "core/utils/owner_only_files.h"

#include <QDir>
#include <QSaveFile>

#include <stdexcept>

namespace morvado {

namespace {

[[noreturn]] void fail(const QString& path, const QString& reason) {
  throw std::runtime_error(
      QStringLiteral("Could not write %1: %2").arg(QDir::toNativeSeparators(path), reason).toStdString());
}

}  // namespace

void writeFileAtomically(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) fail(path, file.errorString());
  if (file.write(bytes) != bytes.size()) {
    const QString reason = file.errorString();
    file.cancelWriting();
    fail(path, reason);
  }
  // The register's files are its owner's, also one that was readable by others before.
  if (!file.setPermissions(kOwnerOnlyFile)) fail(path, file.errorString());
  if (!file.commit()) fail(path, file.errorString());
}

}  // namespace morvado
