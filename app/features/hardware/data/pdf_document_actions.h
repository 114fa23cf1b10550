// A finished PDF handed to the desktop through the PDF plugin: shared (written
// to a temporary file the desktop opens with its PDF program) or printed
// through the system print dialog.
//
//   co_await sharePdfDocument(ref.read(platformMessengerProvider), pdf, "Bill_42.pdf");
#pragma once

#include "core/services/platform_messenger.h"
#include "core/utils/task.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace morvado {

// Fails when the file cannot be written or the desktop has nothing that opens it.
Task<void> sharePdfDocument(std::shared_ptr<PlatformMessenger> messenger, QByteArray pdf, QString fileName);
// False when the print dialog was cancelled.
Task<bool> printPdfDocument(std::shared_ptr<PlatformMessenger> messenger, QByteArray pdf, QString documentName);

}  // namespace morvado
