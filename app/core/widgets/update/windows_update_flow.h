// The one-click update behind "Update now": a progress dialog that cannot be
// dismissed while the installer downloads, the database is copied and the
// installer starts; a failure closes it and offers the download page instead.
//
//   spawn(runWindowsUpdate(QPointer<QWidget>(screen), &container));   // never throws
//
// It holds the database file's turn for the whole run, so no backup or restore
// runs beside it (and it does not start while one runs). A failure after the
// database was closed opens it again.
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/task.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QProgressBar;

namespace morvado {

class UpdateProgressDialog : public QDialog {
  Q_OBJECT

 public:
  explicit UpdateProgressDialog(QWidget* parent = nullptr);

  void setStatus(const QString& status);
  // A fraction from 0 to 1, or none for a bar that runs without a value.
  void setProgress(std::optional<double> fraction);
  QString status() const;
  QProgressBar* progressBar() const { return bar_; }

 protected:
  // Neither Escape nor the window's close button ends it: only the flow does.
  void reject() override {}

 private:
  QLabel* status_;
  QProgressBar* bar_;
};

Task<void> runWindowsUpdate(QPointer<QWidget> context, ProviderContainer* container);

}  // namespace morvado
