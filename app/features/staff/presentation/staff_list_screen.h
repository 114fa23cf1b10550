// "Staff": the members who may sign in to this register, with their role and
// whether they are active, and a form to add one with a PIN. The PIN field
// hides what is typed and is emptied once the member is stored.
#pragma once

#include "core/database/generated/staff_users_table.h"
#include "core/providers/provider_container.h"
#include "core/utils/task.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace morvado {

class StaffListScreen : public QWidget {
  Q_OBJECT

 public:
  explicit StaffListScreen(ProviderContainer& container, QWidget* parent = nullptr);

  // "Name · role" for each member shown, in order ("(inactive)" after inactive ones).
  QStringList memberLines() const;
  QLineEdit* nameField() const { return name_; }
  QLineEdit* pinField() const { return pin_; }
  QComboBox* roleChoice() const { return role_; }
  QPushButton* addButton() const { return add_; }
  QString errorText() const;

 private:
  void showMembers(const std::vector<StaffUser>& members);
  static Task<void> reload(QPointer<StaffListScreen> self, ProviderContainer* container);
  static Task<void> addMember(QPointer<StaffListScreen> self, ProviderContainer* container);
  static Task<void> toggleActive(QPointer<StaffListScreen> self, ProviderContainer* container, std::int64_t id,
                                 bool active);

  ProviderContainer& container_;
  QVBoxLayout* list_;
  QLabel* empty_;
  QLineEdit* name_;
  QLineEdit* pin_;
  QComboBox* role_;
  QPushButton* add_;
  QLabel* error_;
  QStringList lines_;
};

}  // namespace morvado
