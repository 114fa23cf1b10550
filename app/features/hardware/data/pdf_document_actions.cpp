/*
 * Sends a PDF with its name over one platform channel and reads the answer as a yes or no. Sharing
 * turns a no into an exception, while printing returns it to the caller.
 */
#include "features/hardware/data/pdf_document_actions.h"

#include "core/services/platform_channel.h"

#include <stdexcept>

namespace morvado {

namespace {

constexpr char kPdfChannel[] = "morvado/pdf_printing";

// Copies the PDF bytes into the message; the key of the name differs by method, "filename" for
// sharing and "name" for printing.
vitrail::EncodableValue documentArguments(const QByteArray& pdf, const char* nameKey, const QString& name) {
  vitrail::EncodableMap arguments;
  arguments.emplace("doc", vitrail::EncodableBytes(pdf.begin(), pdf.end()));
  arguments.emplace(nameKey, name.toStdString());
  return arguments;
}

// An answer of another type gives a null pointer and counts as false.
bool isTrue(const vitrail::EncodableValue& answer) {
  const bool* flag = answer.as<bool>();
  return flag != nullptr && *flag;
}

}  // namespace

Task<void> sharePdfDocument(std::shared_ptr<PlatformMessenger> messenger, QByteArray pdf, QString fileName) {
  PlatformChannel channel(std::move(messenger), kPdfChannel);
  const vitrail::EncodableValue answer =
      co_await channel.invokeMethod("sharePdf", documentArguments(pdf, "filename", fileName));
  if (!isTrue(answer)) throw std::runtime_error("No program on this computer opens PDF files.");
}

Task<bool> printPdfDocument(std::shared_ptr<PlatformMessenger> messenger, QByteArray pdf, QString documentName) {
  PlatformChannel channel(std::move(messenger), kPdfChannel);
  const vitrail::EncodableValue answer =
      co_await channel.invokeMethod("printPdf", documentArguments(pdf, "name", documentName));
  co_return isTrue(answer);
}

}  // namespace morvado
