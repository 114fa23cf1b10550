// What only Windows can do for an update: check a downloaded installer's code
// signature (Authenticode, chained to a trusted root of the machine, signed by
// the installer publisher of the build) and start it. Elsewhere both refuse
// with a sentence for the owner, so nothing downloaded is ever run unchecked.
//
//   co_await platform->verifySignature(file, QString::fromUtf8(build::kInstallerPublisher));   // throws when untrusted
//   platform->startInstaller(file, {"/SILENT", ...});                                          // throws when it cannot
#pragma once

#include "core/providers/provider.h"
#include "core/utils/task.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>

namespace morvado {

// The installer was refused or could not be started; what() is the sentence to show.
class InstallerRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class InstallerPlatform {
 public:
  virtual ~InstallerPlatform() = default;

  // Throws InstallerRefused unless `file` carries a valid signature of `publisher`.
  virtual Task<void> verifySignature(QString file, QString publisher) const = 0;
  // Starts `file` on its own, not waited for; throws InstallerRefused when it cannot.
  virtual void startInstaller(const QString& file, const QStringList& arguments) const = 0;
};

// This computer's: the Windows checks on Windows, a refusal elsewhere.
std::shared_ptr<InstallerPlatform> systemInstallerPlatform();

extern const Provider<std::shared_ptr<InstallerPlatform>> installerPlatformProvider;

}  // namespace morvado
