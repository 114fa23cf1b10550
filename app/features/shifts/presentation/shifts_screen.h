// "Shifts & cash drawer": the switch for shift management, the open shift with
// its live reckoning (opening and closing it), and the closed shifts of the 30
// newest with their cash differences. Everyone may open a shift; closing one
// and the switch need the right to manage.
#pragma once

#include "core/database/generated/shifts_table.h"
#include "core/providers/provider_container.h"
#include "core/utils/subscription.h"
#include "core/utils/task.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QCheckBox;
class QVBoxLayout;

namespace morvado {

class ShiftsScreen : public QWidget {
  Q_OBJECT

 public:
  explicit ShiftsScreen(ProviderContainer& container, QWidget* parent = nullptr);

  QCheckBox* managementSwitch() const { return switch_; }
  QWidget* currentShiftCard() const { return current_; }
  QWidget* historyCard() const { return history_; }

 private:
  void showCurrent();
  void showHistory();
  static Task<void> loadSummary(QPointer<ShiftsScreen> self, ProviderContainer* container, Shift shift, int turn);
  static Task<void> closeOpenShift(QPointer<ShiftsScreen> self, ProviderContainer* container, Shift shift);
  static Task<void> showClosedShift(QPointer<ShiftsScreen> self, ProviderContainer* container, Shift shift);

  ProviderContainer& container_;
  QCheckBox* switch_;
  QWidget* current_;
  QVBoxLayout* currentColumn_;
  QWidget* currentBody_ = nullptr;
  QVBoxLayout* summarySlot_ = nullptr;
  int summaryTurn_ = 0;
  QWidget* history_;
  QVBoxLayout* historyColumn_;
  QWidget* historyBody_ = nullptr;
  Subscription recentWatch_;
};

}  // namespace morvado
