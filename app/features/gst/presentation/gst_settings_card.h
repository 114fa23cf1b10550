// The GST settings at the top of the filing screen: GST invoicing on or off, the invoice prefix (with its own
// dialog), the shop's GSTIN with the way to the shop profile, and, while the shop has no valid GSTIN, the shop's
// state. It follows the settings and the profile as they change; a new shop state is reported through
// `stateChanged`, since the filing figures depend on it.
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/task.h"
#include "core/widgets/card.h"

#include <QPointer>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QWidget;

namespace morvado {

class MaterialIcon;
class SwitchTile;

class GstSettingsCard : public Card {
  Q_OBJECT

 public:
  struct Actions {
    std::function<void()> stateChanged;
    std::function<void(const QString&)> push;
  };

  GstSettingsCard(ProviderContainer& container, Actions actions, QWidget* parent = nullptr);

  SwitchTile* invoicingSwitch() const { return invoicing_; }
  QWidget* prefixTile() const { return prefixTile_; }
  QLabel* prefixLine() const { return prefixLine_; }
  QPushButton* prefixButton() const { return prefixButton_; }
  QLabel* gstinTitle() const { return gstinTitle_; }
  QLabel* gstinLine() const { return gstinLine_; }
  QPushButton* gstinButton() const { return gstinButton_; }
  QWidget* stateRow() const { return stateRow_; }
  QComboBox* stateBox() const { return state_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static Task<void> askPrefix(QPointer<GstSettingsCard> self, ProviderContainer* container);

  void refresh();
  void chooseState(int index);

  ProviderContainer& container_;
  Actions actions_;
  SwitchTile* invoicing_;
  QWidget* prefixTile_;
  QLabel* prefixLine_;
  QPushButton* prefixButton_;
  MaterialIcon* gstinIcon_;
  QLabel* gstinTitle_;
  QLabel* gstinLine_;
  QPushButton* gstinButton_;
  QWidget* stateRow_;
  QComboBox* state_;
};

}  // namespace morvado
