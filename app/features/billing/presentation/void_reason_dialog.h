// The one confirmation before a saved bill is voided: the user picks a reason
// (or types one under "Other") and presses "Void bill". The caller checks the
// right to void first and does the void itself with the answered reason.
//
//   std::optional<QString> reason = co_await showVoidReasonDialog(this, formatBillLabel(bill));
//   if (!reason) co_return;   // backed out: nothing changes
#pragma once

// moc cannot read the coroutine headers; it needs none of their names.
#ifndef Q_MOC_RUN
#include "core/utils/task.h"
#endif

#include <QDialog>
#include <QString>
#include <QStringList>

#include <optional>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;

namespace morvado {

// In the order they are offered; the first is chosen when the dialog opens.
extern const QStringList kVoidReasons;

class VoidReasonDialog : public QDialog {
  Q_OBJECT

 public:
  explicit VoidReasonDialog(const QString& billLabel, QWidget* parent = nullptr);

  void chooseReason(const QString& reason);
  // What "Void bill" answers now: the chosen reason, or the typed one
  // trimmed under "Other" ("Other" when nothing is typed).
  QString reason() const;

  QLineEdit* otherField() const { return other_; }
  QPushButton* voidButton() const { return void_; }

 private:
  QButtonGroup* reasons_;
  QLabel* otherLabel_;
  QLineEdit* other_;
  QPushButton* void_;
};

// The reason, or none when the dialog was closed any other way than "Void bill".
Task<std::optional<QString>> showVoidReasonDialog(QWidget* host, QString billLabel);

}  // namespace morvado
