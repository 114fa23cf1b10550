/*
 * Asks for a date or a time in a dialog and hands the choice back from a coroutine. Both pickers
 * share pickerDialog, which builds the frame and its buttons around the one input widget, then
 * await the dialog and read that widget. The dialog is held by a QPointer because it may be
 * destroyed, for instance with its parent, during the wait.
 */
#include "core/widgets/date_picker_dialog.h"

#include "core/widgets/dialog_button_row.h"
#include "core/widgets/theme_roles.h"
#include "core/widgets/modal_dialog.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace morvado {

namespace {

// The dialog with "Cancel" and "OK" below the picker that `addPicker` puts in.
template <class AddPicker>
QPointer<QDialog> pickerDialog(QWidget* parent, const QString& objectName, AddPicker addPicker) {
  QPointer<QDialog> dialog = new QDialog(parent);
  dialog->setObjectName(objectName);
  auto* column = new QVBoxLayout(dialog);
  addPicker(dialog.data(), column);
  QPushButton* ok = addCancelConfirmRow(dialog, column, QStringLiteral("OK"));
  // The row connects only its cancelling button, so OK is wired here.
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  return dialog;
}

}  // namespace

Task<std::optional<QDate>> pickDate(QPointer<QWidget> parent, QDate current, QDate first, QDate last,
                                    QString helpText) {
  // Filled in by the lambda below, which pickerDialog runs before it returns; capturing by
  // reference is therefore sound.
  QCalendarWidget* calendar = nullptr;
  QPointer<QDialog> dialog =
      pickerDialog(parent, QStringLiteral("datePickerDialog"), [&](QDialog* shown, QVBoxLayout* column) {
        if (!helpText.isEmpty()) {
          auto* help = new QLabel(helpText, shown);
          setTextStyle(help, TextStyle::labelMedium);
          column->addWidget(help);
        }
        calendar = new QCalendarWidget(shown);
        calendar->setDateRange(first, last);
        calendar->setSelectedDate(current);
        calendar->setGridVisible(false);
        column->addWidget(calendar);
        // Double-clicking a day or pressing Enter on it accepts without OK.
        QObject::connect(calendar, &QCalendarWidget::activated, shown, &QDialog::accept);
      });
  const int code = co_await awaitDialog(dialog);
  // The calendar is the dialog's child and goes with it, so this check must come before the
  // calendar is read.
  if (!dialog) co_return std::nullopt;
  const QDate picked = calendar->selectedDate();
  // Scheduled before the result is examined, so an accepted and a cancelled dialog are both freed.
  dialog->deleteLater();
  if (code != QDialog::Accepted) co_return std::nullopt;
  co_return picked;
}

Task<std::optional<QTime>> pickTime(QPointer<QWidget> parent, QTime current) {
  QTimeEdit* edit = nullptr;
  QPointer<QDialog> dialog =
      pickerDialog(parent, QStringLiteral("timePickerDialog"), [&](QDialog* shown, QVBoxLayout* column) {
        edit = new QTimeEdit(current, shown);
        // Twelve-hour display: 14:05 appears as 02:05 PM.
        edit->setDisplayFormat(QStringLiteral("hh:mm AP"));
        column->addWidget(edit);
        edit->setFocus();
      });
  const int code = co_await awaitDialog(dialog);
  // As in pickDate, a destroyed dialog takes the edit with it and counts as no choice.
  if (!dialog) co_return std::nullopt;
  const QTime picked = edit->time();
  dialog->deleteLater();
  if (code != QDialog::Accepted) co_return std::nullopt;
  // Drops seconds and milliseconds, which the edit does not display: 09:30:45 becomes 09:30.
  co_return QTime(picked.hour(), picked.minute());
}

}  // namespace morvado
