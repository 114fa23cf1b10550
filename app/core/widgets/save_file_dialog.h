// SaveFileDialog: how the app asks "where shall this file go". The app uses
// the system's save dialog; tests replace it through saveFileDialogProvider so
// that no dialog ever opens in them.
//
//   ProviderContainer container({saveFileDialogProvider.overrideWithValue(scriptedDialog)});
#pragma once

#include "core/providers/core_providers.h"
#include "core/providers/provider.h"
#include "core/utils/task.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

namespace morvado {

class SaveFileDialog {
 public:
  virtual ~SaveFileDialog() = default;
  // The path the user chose, or empty when they cancelled. `extension` (lower
  // case, no dot) is the only kind of file the dialog offers.
  virtual Task<QString> askSavePath(QPointer<QWidget> parent, QString title, QString suggestedName,
                                    QString extension) = 0;
};

// The system's save dialog, opened without blocking the event loop.
class QtSaveFileDialog final : public SaveFileDialog {
 public:
  explicit QtSaveFileDialog(QString startFolder) : startFolder_(std::move(startFolder)) {}
  Task<QString> askSavePath(QPointer<QWidget> parent, QString title, QString suggestedName, QString extension) override;

 private:
  QString startFolder_;
};

extern const Provider<std::shared_ptr<SaveFileDialog>> saveFileDialogProvider;

}  // namespace morvado
