// "Close shift": the open shift's reckoning, the cash counted in the drawer
// (the expected cash at first) with the difference as it is typed, and notes.
// Closing stores the counted and the expected cash once: the button waits while
// it runs, and a shift closed meanwhile is refused, never closed twice.
//
//   std::optional<Shift> closed = co_await showCloseShiftDialog(this, &container, shift);
#pragma once

#include "core/database/generated/shifts_table.h"
#include "core/providers/provider_container.h"
#include "core/utils/task.h"
#include "features/shifts/data/shift_service.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace morvado {

class CloseShiftDialog : public QDialog {
  Q_OBJECT

 public:
  CloseShiftDialog(ProviderContainer& container, ShiftSummary summary, QWidget* parent = nullptr);

  QLineEdit* countedField() const { return counted_; }
  QLineEdit* notesField() const { return notes_; }
  QLabel* differenceLabel() const { return difference_; }
  QPushButton* closeButton() const { return close_; }
  QString errorText() const;
  const std::optional<Shift>& closed() const { return closed_; }

 private:
  void showDifference();
  void closeShift();
  static Task<void> store(QPointer<CloseShiftDialog> self, ProviderContainer* container);

  ProviderContainer& container_;
  ShiftSummary summary_;
  bool closing_ = false;
  std::optional<Shift> closed_;
  QLineEdit* counted_;
  QLabel* difference_;
  QLineEdit* notes_;
  QLabel* error_;
  QPushButton* close_;
};

// The closed shift, or none when cancelled, when its summary could not be read
// or the host went meanwhile.
Task<std::optional<Shift>> showCloseShiftDialog(QPointer<QWidget> host, ProviderContainer* container, Shift shift);

}  // namespace morvado
