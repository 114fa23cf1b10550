// The file a restore starts from: a backup ZIP or a bare database file, picked
// in the system's open dialog; tests replace it through backupFilePickerProvider.
#pragma once

#include "core/providers/provider.h"
#include "core/utils/task.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

namespace morvado {

class BackupFilePicker {
 public:
  virtual ~BackupFilePicker() = default;
  // The chosen path, or empty when nothing was chosen.
  virtual Task<QString> pick(QPointer<QWidget> parent, QString startFolder);
};

extern const Provider<std::shared_ptr<BackupFilePicker>> backupFilePickerProvider;

}  // namespace morvado
