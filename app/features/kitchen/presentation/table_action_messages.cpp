/*
 * Turns errors and outcomes of table actions into snack bar messages, with an optional step to run
 * again.
 */
#include "features/kitchen/presentation/table_action_messages.h"

#include "core/logging/app_log.h"
#include "core/logging/error_text.h"
#include "core/utils/ui_thread.h"
#include "core/widgets/app_snack_bar.h"

#include <QRegularExpression>

#include <chrono>

namespace morvado {

// The pattern is anchored, so only one leading prefix goes: "Exception: Bad state: x" becomes "Bad
// state: x".
QString tableActionErrorText(std::exception_ptr error) {
  static const QRegularExpression prefix(QStringLiteral("^(Exception|Bad state): "));
  return errorText(error).remove(prefix);
}

void showTableActionMessage(const QString& message, const QColor& background) {
  showAppSnackBar(message, background, std::chrono::seconds(3));
}

// Posted to the UI thread, so the bar appears after this returns. Without a messenger the message
// is dropped.
void showTableActionFailure(const QString& message, std::function<void()> retry) {
  postToUi([message, retry = std::move(retry)] {
    try {
      QPointer<SnackBarMessenger> messenger = scaffoldMessengerKey();
      if (!messenger) return;
      messenger->show(message, kTableActionOrange, std::chrono::seconds(8));
      // The action goes on whichever bar is current, so this must directly follow show.
      if (SnackBar* bar = messenger->current()) bar->setAction(QStringLiteral("Retry"), retry);
    } catch (...) {
      AppLog::w(QStringLiteral("Could not show snackbar"), std::current_exception());
    }
  });
}

}  // namespace morvado
