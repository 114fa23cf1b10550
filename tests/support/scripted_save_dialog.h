// The save dialog as a test answers it: a path of the test's choice (empty: cancelled), and what it was asked.
//
//   auto saveDialog = std::make_shared<ScriptedSaveDialog>();
//   overrides.push_back(saveFileDialogProvider.overrideWithValue(std::static_pointer_cast<SaveFileDialog>(saveDialog)));
//   saveDialog->answer = folder.path() + "/gst.csv";
#pragma once

#include "core/widgets/save_file_dialog.h"

#include <QString>

#include <vector>

namespace morvado::testing {

class ScriptedSaveDialog final : public SaveFileDialog {
 public:
  struct Question {
    QString title;
    QString suggestedName;
    QString extension;
  };

  Task<QString> askSavePath(QPointer<QWidget>, QString title, QString suggestedName, QString extension) override {
    asked.push_back({title, suggestedName, extension});
    co_return answer;
  }

  QString answer;
  std::vector<Question> asked;
};

}  // namespace morvado::testing
