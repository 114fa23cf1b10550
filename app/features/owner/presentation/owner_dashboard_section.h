// "Owner dashboard": sharing today's summary with the owner's web dashboard,
// how the last upload of this run went, an upload now, and a link to the
// dashboard when the maker's web site is set.
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/task.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;

namespace morvado {

class SwitchTile;

class OwnerDashboardSection : public QWidget {
  Q_OBJECT

 public:
  explicit OwnerDashboardSection(ProviderContainer& container, QWidget* parent = nullptr);

  SwitchTile* shareSwitch() const { return share_; }
  QString statusText() const;
  QPushButton* syncButton() const { return sync_; }

 private:
  static Task<void> syncNow(QPointer<OwnerDashboardSection> self, ProviderContainer* container);
  void refresh();

  ProviderContainer& container_;
  SwitchTile* share_;
  QLabel* status_;
  QPushButton* sync_;
};

}  // namespace morvado
