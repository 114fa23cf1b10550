// The waiter and kitchen pages and the web-app manifest the register serves:
// self-contained documents kept as resources of the app (waiter_web.qrc).
#pragma once

#include <QByteArray>

namespace morvado {

const QByteArray& waiterPageHtml();
const QByteArray& kitchenPageHtml();
const QByteArray& waiterWebManifest();

}  // namespace morvado
