// How the table actions report: one line in the app's snack bar, green for
// success, orange for a failed or partial step, dark for plain news; an
// error's text loses its leading "Exception: " or "Bad state: ". A failed
// print carries "Retry", which runs the same step again when pressed; nothing
// is sent again unless someone presses it.
#pragma once

#include <QColor>
#include <QString>

#include <exception>
#include <functional>

namespace morvado {

inline const QColor kTableActionGreen{0x38, 0xA1, 0x69};
inline const QColor kTableActionOrange{0xFF, 0x98, 0x00};
inline const QColor kTableActionPlain{0x32, 0x32, 0x32};

QString tableActionErrorText(std::exception_ptr error);

// The bar shown now is replaced.
void showTableActionMessage(const QString& message, const QColor& background = kTableActionPlain);
// Orange, with "Retry", and shown longer so there is time to press it.
void showTableActionFailure(const QString& message, std::function<void()> retry);

}  // namespace morvado
