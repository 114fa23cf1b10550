// Text as the bytes of the printer's character table WPC1252 (selected with
// ESC t 16 at the start of every text job). Control characters print as "?",
// so a typed or received name can never carry a command.
//
//   encodeWpc1252(QStringLiteral("Café · €5"))   // bytes 43 61 66 E9 20 B7 20 80 35
//   encodeWpc1252(QStringLiteral("पनीर"))        // none: the line goes as a picture
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace morvado {

// None when a character is not in the table.
std::optional<QByteArray> encodeWpc1252(const QString& text);

}  // namespace morvado
