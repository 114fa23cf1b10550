// "Register role": whether this device works as admin or cashier. While staff
// PIN login is on the role follows who signs in, so it cannot be changed here.
#pragma once

#include "core/providers/provider_container.h"

#include <QWidget>

namespace morvado {

class ChoiceButton;

class RegisterRoleSection : public QWidget {
  Q_OBJECT

 public:
  explicit RegisterRoleSection(ProviderContainer& container, QWidget* parent = nullptr);

  ChoiceButton* adminButton() const { return admin_; }
  ChoiceButton* cashierButton() const { return cashier_; }

 private:
  void refresh();

  ProviderContainer& container_;
  ChoiceButton* admin_;
  ChoiceButton* cashier_;
};

}  // namespace morvado
