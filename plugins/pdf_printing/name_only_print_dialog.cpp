#include "name_only_print_dialog.h"

#include "name_only_file_dialog.h"

#include <QAbstractButton>
#include <QFileSystemModel>
#include <QLineEdit>

namespace morvado::plugins {

namespace {

// The names of the parts of Qt's print dialog that take the file printed to.
const char kFileName[] = "filename";
const char kBrowseButton[] = "fileBrowser";

}  // namespace

NameOnlyPrintDialog::NameOnlyPrintDialog(QPrinter* printer) : QPrintDialog(printer) {
  // Before the event loop turns: a listing's types are worked out only when it is shown.
  for (QFileSystemModel* files : findChildren<QFileSystemModel*>()) files->setIconProvider(vitrail::nameOnlyIconProvider());
  if (auto* browse = findChild<QAbstractButton*>(kBrowseButton)) {
    QObject::disconnect(browse, &QAbstractButton::clicked, nullptr, nullptr);
    connect(browse, &QAbstractButton::clicked, this, &NameOnlyPrintDialog::browseForFile);
  }
}

void NameOnlyPrintDialog::browseForFile() {
  auto* name = findChild<QLineEdit*>(kFileName);
  if (name == nullptr) return;
  auto* dialog = new vitrail::NameOnlyFileDialog(this, QStringLiteral("Print To File ..."), QString(), QString());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  // The print dialog asks before it replaces a file.
  dialog->setOption(QFileDialog::DontConfirmOverwrite);
  dialog->selectFile(name->text());
  connect(dialog, &QFileDialog::fileSelected, name, &QLineEdit::setText);
  dialog->open();
}

}  // namespace morvado::plugins
