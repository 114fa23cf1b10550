/*
 * Rethrows a non-null error to learn its type; anything outside std::exception becomes "Unknown
 * error".
 */
#include "core/logging/error_text.h"

namespace morvado {

QString errorText(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& caught) {
    return QString::fromUtf8(caught.what());
  } catch (...) {
    return QStringLiteral("Unknown error");
  }
}

}  // namespace morvado
