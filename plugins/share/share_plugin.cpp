// Shares text and files through the desktop's handler: text as a new mail,
// files opened with the application the desktop chooses.
#include "share/share_plugin.h"

#include "method_channel.h"
#include "plugin_lifetime.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>
#include <QUrlQuery>

namespace {

void answer(const vitrail::MethodCall& call, std::shared_ptr<vitrail::MethodResult> result) {
  if (call.method == "shareText") {
    QUrlQuery query;
    query.addQueryItem("subject", QString::fromStdString(vitrail::textValue(call.arguments, "subject")));
    query.addQueryItem("body", QString::fromStdString(vitrail::textValue(call.arguments, "text")));
    // The address is left empty, so the person picks the recipient in the mail program.
    QUrl mail("mailto:");
    mail.setQuery(query);
    // "success" means the desktop accepted the request, not that a mail was sent.
    result->success(QDesktopServices::openUrl(mail) ? "success" : "unavailable");
  } else if (call.method == "shareFiles") {
    const vitrail::EncodableValue* paths = vitrail::findValue(call.arguments, "paths");
    const auto* list = paths != nullptr ? paths->as<vitrail::EncodableList>() : nullptr;
    // Missing paths, a value that is not a list and an empty list all get the same error.
    if (list == nullptr || list->empty()) return result->error("invalid-arguments", "No file to share.");
    bool opened = true;
    for (const auto& path : *list) {
      const auto* text = path.as<std::string>();
      // An entry that is not text becomes an empty path, which is no file, so it ends in
      // "file-not-found" below.
      const QFileInfo file(text != nullptr ? QString::fromStdString(*text) : QString());
      if (!file.isFile()) return result->error("file-not-found", "A file to share does not exist.");
      // openUrl() stands left of && so that a file is still tried after an earlier one failed.
      // With results true, false, true all three are tried and the answer is "unavailable".
      opened = QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath())) && opened;
    }
    result->success(opened ? "success" : "unavailable");
  } else {
    result->notImplemented();
  }
}

}  // namespace

void SharePluginRegisterWithRegistrar(VitrailDesktopPluginRegistrarRef registrar) {
  vitrail::keepChannelAlive(registrar, "morvado/share", &answer);
}
