// "Logs & Diagnostics": where the log files are and the newest of them, to
// copy into a message to support or to open in the file manager.
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/task.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class QWidget;

namespace morvado {

struct LogsFolderReport {
  QString folder;
  bool exists = false;
  QStringList files;  // newest first
};

// Reads the folder; a missing folder gives no files.
LogsFolderReport readLogsFolder(const QString& folder);
QString diagnosticsText(const LogsFolderReport& report);

// Reads the folder off the UI thread, then opens the dialog while `screen` is shown.
Task<void> showLogsDialog(ProviderContainer& container, QWidget* screen);

}  // namespace morvado
