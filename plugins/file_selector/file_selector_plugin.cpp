// File-selection dialogs that do not block the event loop: each call opens a
// dialog and answers when the user accepts or cancels it.
//
//   openFile          {multiple, initialDirectory, filters: [{label, extensions}]} -> [path] (empty: cancelled)
//   getSavePath       {suggestedName, initialDirectory, filters}                  -> path or null
//   getDirectoryPath  {initialDirectory}                                          -> path or null
#include "file_selector/file_selector_plugin.h"

#include "method_channel.h"
#include "name_only_file_dialog.h"
#include "plugin_lifetime.h"

#include <QStringList>

namespace {

// Takes the value through std::string as UTF-8; what a missing key gives is up to
// vitrail::textValue.
QString text(const vitrail::EncodableValue& arguments, const char* key) {
  return QString::fromStdString(vitrail::textValue(arguments, key));
}

// False when the key is missing or holds anything but a bool, so a caller may leave the flag out.
bool flag(const vitrail::EncodableValue& arguments, const char* key) {
  const vitrail::EncodableValue* value = vitrail::findValue(arguments, key);
  return value != nullptr && value->as<bool>() != nullptr && *value->as<bool>();
}

// Builds Qt's filter syntax: the label "Images" with the extensions "png" and "jpg" becomes
// "Images (*.png *.jpg)". Extensions come without their dot, since "*." is put in front. Entries
// that are not strings are passed over, and a missing list gives no filters.
QStringList nameFilters(const vitrail::EncodableValue& arguments) {
  QStringList filters;
  const vitrail::EncodableValue* groups = vitrail::findValue(arguments, "filters");
  const auto* list = groups != nullptr ? groups->as<vitrail::EncodableList>() : nullptr;
  if (list == nullptr) return filters;
  for (const auto& group : *list) {
    QStringList patterns;
    const vitrail::EncodableValue* extensions = vitrail::findValue(group, "extensions");
    if (const auto* names = extensions != nullptr ? extensions->as<vitrail::EncodableList>() : nullptr) {
      for (const auto& extension : *names) {
        if (const auto* name = extension.as<std::string>()) patterns << "*." + QString::fromStdString(*name);
      }
    }
    // A group left without patterns adds no filter. The two-argument arg() fills both places in
    // one pass, so a label that itself contains "%2" stays as it is.
    if (!patterns.isEmpty()) filters << QString("%1 (%2)").arg(text(group, "label"), patterns.join(' '));
  }
  return filters;
}

vitrail::EncodableList pathList(const QStringList& files) {
  vitrail::EncodableList paths;
  for (const QString& file : files) paths.emplace_back(file.toStdString());
  return paths;
}

// Returns while the dialog is still open. Both handlers below share the result and so keep it
// alive until the user accepts or cancels.
void openDialog(const vitrail::MethodCall& call, std::shared_ptr<vitrail::MethodResult> result) {
  auto* dialog = new vitrail::NameOnlyFileDialog(nullptr, QString(), text(call.arguments, "initialDirectory"), QString());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setNameFilters(nameFilters(call.arguments));
  const bool single = call.method != "openFile" || !flag(call.arguments, "multiple");
  if (call.method == "openFile") {
    dialog->setFileMode(single ? QFileDialog::ExistingFile : QFileDialog::ExistingFiles);
  } else if (call.method == "getSavePath") {
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->selectFile(text(call.arguments, "suggestedName"));
  } else {
    // ShowDirsOnly takes effect only in Directory mode, so the two are set together.
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
  }
  const bool list = call.method == "openFile";
  // openFile answers with a list even for a single file; the other two answer with the first path
  // alone.
  QObject::connect(dialog, &QFileDialog::accepted, dialog, [dialog, result, list] {
    const QStringList files = dialog->selectedFiles();
    if (list) {
      result->success(pathList(files));
    } else {
      result->success(files.isEmpty() ? vitrail::EncodableValue() : vitrail::EncodableValue(files.first().toStdString()));
    }
  });
  // Cancelling is an ordinary answer, not an error, and keeps the kind of value the caller
  // expects: a list for openFile, null in place of a path.
  QObject::connect(dialog, &QFileDialog::rejected, dialog, [result, list] {
    result->success(list ? vitrail::EncodableValue(vitrail::EncodableList()) : vitrail::EncodableValue());
  });
  // open() returns at once, where exec() would run a nested event loop here. The dialog has no
  // parent, so WA_DeleteOnClose is what frees it.
  dialog->open();
}

void answer(const vitrail::MethodCall& call, std::shared_ptr<vitrail::MethodResult> result) {
  if (call.method == "openFile" || call.method == "getSavePath" || call.method == "getDirectoryPath") {
    openDialog(call, std::move(result));
  } else {
    result->notImplemented();
  }
}

}  // namespace

void FileSelectorPluginRegisterWithRegistrar(VitrailDesktopPluginRegistrarRef registrar) {
  vitrail::keepChannelAlive(registrar, "morvado/file_selector", &answer);
}
