// "Backup & Sync": a full copy of the register's database into a file the
// owner chooses, putting such a copy back, and the sales report as CSV. A
// restore needs a manager while staff PIN login is on; the file it replaces
// is kept beside the database.
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/task.h"

#include <QPointer>
#include <QWidget>

class QPushButton;

namespace morvado {

class BackupSection : public QWidget {
  Q_OBJECT

 public:
  explicit BackupSection(ProviderContainer& container, QWidget* parent = nullptr);

  QPushButton* backupButton() const { return backup_; }
  QPushButton* exportButton() const { return export_; }

 private:
  void setBusy(bool busy);
  static Task<void> restore(QPointer<BackupSection> self, ProviderContainer* container);

  ProviderContainer& container_;
  QPushButton* backup_;
  QPushButton* restore_;
  QPushButton* export_;
};

}  // namespace morvado
