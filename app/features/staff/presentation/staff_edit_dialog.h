// "Add staff" / "Edit <name>": a member's name, job, phone, joining date, pay,
// login and role. Checks them (a PIN of 4 to 6 digits that nobody else holds,
// the keep-admin rule while PIN login is on) before anything is written.
#pragma once

#include "core/database/generated/staff_users_table.h"
#include "core/providers/provider_container.h"
#include "core/utils/task.h"

#include <QDate>
#include <QDialog>
#include <QPointer>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace morvado {

class StaffEditDialog : public QDialog {
  Q_OBJECT

 public:
  StaffEditDialog(ProviderContainer& container, std::optional<StaffUser> member, QWidget* parent = nullptr);

  QLineEdit* nameField() const { return name_; }
  QLineEdit* designationField() const { return designation_; }
  QLineEdit* phoneField() const { return phone_; }
  QLineEdit* salaryField() const { return salary_; }
  QLineEdit* pinField() const { return pin_; }
  QComboBox* salaryTypeChoice() const { return salaryType_; }
  QComboBox* roleChoice() const { return role_; }
  QCheckBox* loginSwitch() const { return canLogin_; }
  QPushButton* saveButton() const { return save_; }
  QPushButton* clearJoinedButton() const { return clearJoined_; }
  QString joinedText() const;
  void setJoined(std::optional<QDate> day);
  QString errorText() const;

 private:
  void refresh();
  void save();
  static Task<void> store(QPointer<StaffEditDialog> self, ProviderContainer* container);

  ProviderContainer& container_;
  std::optional<StaffUser> member_;
  std::optional<QDate> joined_;
  bool saving_ = false;
  QLineEdit* name_;
  QLineEdit* designation_;
  QLineEdit* phone_;
  QLabel* joinedLabel_;
  QPushButton* pickJoined_;
  QPushButton* clearJoined_;
  QComboBox* salaryType_;
  QLineEdit* salary_;
  QLabel* suffix_;
  QCheckBox* canLogin_;
  QWidget* loginFields_;
  QLineEdit* pin_;
  QComboBox* role_;
  QLabel* error_;
  QPushButton* save_;
};

}  // namespace morvado
