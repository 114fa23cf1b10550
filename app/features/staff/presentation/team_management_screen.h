// "Team & Devices": this register's role, admin or cashier, and the way to
// sharing data between devices. While staff PIN login is on, only a manager
// may change the role.
#pragma once

#include "core/providers/provider_container.h"

#include <QWidget>

class QLabel;

namespace morvado {

class ChoiceButton;

class TeamManagementScreen : public QWidget {
  Q_OBJECT

 public:
  explicit TeamManagementScreen(ProviderContainer& container, QWidget* parent = nullptr);

  ChoiceButton* adminButton() const { return admin_; }
  ChoiceButton* cashierButton() const { return cashier_; }
  QString statusText() const;

 private:
  void refresh();

  ProviderContainer& container_;
  ChoiceButton* admin_;
  ChoiceButton* cashier_;
  QLabel* status_;
};

}  // namespace morvado
