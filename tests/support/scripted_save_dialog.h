// A save dialog that answers with a path the test sets, and keeps what it was asked, so an export runs to its
// file without a dialog ever opening. An empty answer is a cancelled dialog.
//
//   auto saveDialog = std::make_shared<ScriptedSaveDialog>();
//   overrides.push_back(saveFileDialogProvider.overrideWithValue(saveDialog));
//   saveDialog->answer = folder.path() + "/report.csv";
#pragma once

#include "core/widgets/save_file_dialog.h"

namespace morvado::testing {

class ScriptedSaveDialog final : public SaveFileDialog {
 public:
  Task<QString> askSavePath(QPointer<QWidget>, QString title, QString suggestedName, QString) override {
    askedTitle = title;
    askedName = suggestedName;
    ++asked;
    co_return answer;
  }

  QString answer;
  QString askedTitle;
  QString askedName;
  int asked = 0;
};

}  // namespace morvado::testing
