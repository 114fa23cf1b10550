// The sentence a cashier sees for an error: without a leading "Exception: ".
#pragma once

#include <QString>

namespace morvado {

inline QString shownErrorText(const QString& text) {
  static const QString prefix = QStringLiteral("Exception: ");
  return text.startsWith(prefix) ? text.mid(prefix.size()) : text;
}

}  // namespace morvado
