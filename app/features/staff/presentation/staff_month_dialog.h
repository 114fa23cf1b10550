// One member's month, day by day: the status and clock times of each day up to
// today (a tap edits the day), the month's counts and estimated pay, and
// "Record salary as expense". It follows the stored rows, so an edit shows at once.
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/subscription.h"
#include "core/utils/task.h"

#include <QDateTime>
#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <cstdint>

class QPushButton;
class QVBoxLayout;

namespace morvado {

class StaffMonthDialog : public QDialog {
  Q_OBJECT

 public:
  StaffMonthDialog(ProviderContainer& container, std::int64_t staffId, QDateTime month, QWidget* parent = nullptr);

  // Empty while the member is not (or no longer) in the staff list.
  QPushButton* salaryButton() const { return salary_; }

 private:
  void rebuild();
  static Task<void> recordSalary(QPointer<StaffMonthDialog> self, ProviderContainer* container);

  ProviderContainer& container_;
  std::int64_t staffId_;
  QDateTime month_;
  QWidget* body_ = nullptr;
  QVBoxLayout* column_;
  QPushButton* salary_ = nullptr;
  Subscription staffWatch_;
  Subscription rowsWatch_;
};

Task<void> showStaffMonthDialog(QPointer<QWidget> host, ProviderContainer* container, std::int64_t staffId,
                                QDateTime month);

}  // namespace morvado
