/*
 * Loads the two pages from the app's resources on first use and keeps them, like the manifest
 * text, until the process ends, so the returned references stay valid that long.
 */
#include "features/waiter/data/waiter_web_pages.h"

#include <QFile>

namespace morvado {

namespace {

QByteArray resource(const char* path) {
  QFile file(QString::fromLatin1(path));
  // A resource that cannot be opened gives an empty page, which the caller's static then keeps.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

}  // namespace

const QByteArray& waiterPageHtml() {
  static const QByteArray page = resource(":/waiter/waiter.html");
  return page;
}

const QByteArray& kitchenPageHtml() {
  static const QByteArray page = resource(":/waiter/kitchen.html");
  return page;
}

const QByteArray& waiterWebManifest() {
  static const QByteArray manifest =
      "{\n"
      "  \"name\": \"Morvado Waiter\",\n"
      "  \"short_name\": \"Waiter\",\n"
      "  \"start_url\": \"/\",\n"
      "  \"display\": \"standalone\",\n"
      "  \"background_color\": \"#F6F6F8\",\n"
      "  \"theme_color\": \"#1A227F\"\n"
      "}\n";
  return manifest;
}

}  // namespace morvado
