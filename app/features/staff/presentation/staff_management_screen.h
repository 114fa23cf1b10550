// "Staff": the members with their role, pay and login, adding and editing them,
// activating, deactivating and deleting them, and the switch "Require staff PIN
// login". While PIN login is on, at least one active owner or admin with a PIN
// must remain. Only a person who may manage changes anything here.
#pragma once

#include "core/database/generated/staff_users_table.h"
#include "core/providers/provider_container.h"
#include "core/utils/task.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace morvado {

class StaffManagementScreen : public QWidget {
  Q_OBJECT

 public:
  explicit StaffManagementScreen(ProviderContainer& container, QWidget* parent = nullptr);

  // One line per member shown: "Name — details".
  QStringList memberLines() const;
  QCheckBox* loginSwitch() const { return loginSwitch_; }
  QPushButton* addButton() const { return add_; }
  QPushButton* lockButton() const { return lock_; }
  QString statusText() const;
  // The menu entries of the member's row; empty when the person may not manage.
  QStringList menuEntries(std::int64_t id) const;
  void chooseMenuEntry(std::int64_t id, const QString& entry);

 private:
  void refresh();
  void showMembers(const std::vector<StaffUser>& members, bool canManage);
  void toggleActive(const StaffUser& member);
  void editMember(std::optional<StaffUser> member);
  void switchLogin(bool on);
  static Task<void> deleteMember(QPointer<StaffManagementScreen> self, ProviderContainer* container, StaffUser member);

  ProviderContainer& container_;
  QCheckBox* loginSwitch_;
  QPushButton* add_;
  QPushButton* lock_;
  QLabel* status_;
  QVBoxLayout* list_;
  QStringList lines_;
  std::vector<StaffUser> shown_;
  bool canManage_ = false;
};

}  // namespace morvado
