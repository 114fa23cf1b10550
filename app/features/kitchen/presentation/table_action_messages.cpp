#include "features/kitchen/presentation/table_action_messages.h"

#include "core/logging/error_text.h"
#include "core/widgets/app_snack_bar.h"

#include <QRegularExpression>

namespace morvado {

QString tableActionErrorText(std::exception_ptr error) {
  static const QRegularExpression prefix(QStringLiteral("^(Exception|Bad state): "));
  return errorText(error).remove(prefix);
}

void showTableActionMessage(const QString& message, const QColor& background) {
  showAppSnackBar(message, background, std::chrono::seconds(3));
}

}  // namespace morvado
