// "Receipt output": print mode, paper width, auto-cut and the feed before the
// cut. 58 mm paper has no room for a tax column, so choosing it turns that off.
#pragma once

#include "core/providers/provider_container.h"

#include <QWidget>

namespace morvado {

class ChoiceButton;
class SwitchTile;

class ReceiptOutputSection : public QWidget {
  Q_OBJECT

 public:
  explicit ReceiptOutputSection(ProviderContainer& container, QWidget* parent = nullptr);

  ChoiceButton* modeButton(const QString& label) const;
  ChoiceButton* widthButton(const QString& label) const;
  SwitchTile* autoCut() const { return autoCut_; }

 private:
  void refresh();
  void chooseWidth(int millimetres);

  ProviderContainer& container_;
  ChoiceButton* strict_;
  ChoiceButton* raw_;
  ChoiceButton* width80_;
  ChoiceButton* width104_;
  ChoiceButton* width58_;
  SwitchTile* autoCut_;
};

}  // namespace morvado
