// The save dialog of an export, answered with a path the test chose (empty:
// cancelled); it keeps the title and the suggested name it was asked with.
//
//   auto dialog = std::make_shared<AnsweringSaveDialog>();
//   overrides.push_back(saveFileDialogProvider.overrideWithValue(std::shared_ptr<SaveFileDialog>(dialog)));
#pragma once

#include "core/widgets/save_file_dialog.h"

#include <utility>
#include <vector>

namespace morvado::testing {

class AnsweringSaveDialog final : public SaveFileDialog {
 public:
  Task<QString> askSavePath(QPointer<QWidget>, QString title, QString suggestedName, QString) override {
    asked.emplace_back(title, suggestedName);
    co_return answer;
  }

  QString answer;
  std::vector<std::pair<QString, QString>> asked;  // title, suggested name
};

}  // namespace morvado::testing
