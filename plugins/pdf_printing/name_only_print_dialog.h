// The print dialog of bills and labels: Qt's own, whose parts that list files
// (printing to a file: the completer of the file's name, and its "..." button)
// know each file by its name alone, as NameOnlyFileDialog does. Qt's completer
// worked out a listed file's type by reading it, and its "..." opened a plain
// file dialog, so printing to a file beside the register's database took away
// the register's locks on it.
//
//   auto* dialog = new NameOnlyPrintDialog(printer);
#pragma once

#include <QPrintDialog>

namespace morvado::plugins {

class NameOnlyPrintDialog final : public QPrintDialog {
 public:
  explicit NameOnlyPrintDialog(QPrinter* printer);

 private:
  void browseForFile();
};

}  // namespace morvado::plugins
