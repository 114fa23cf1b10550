/*
 * Builds a calendar with Cancel and OK, waits for the dialog to close and gives the chosen day. OK
 * and activating a day in the calendar both accept; another way out gives none.
 */
#include "features/expenses/presentation/date_picker_dialog.h"

#include "core/widgets/theme_roles.h"
#include "features/inventory/presentation/modal_dialog.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace morvado {

Task<std::optional<QDate>> pickDate(QPointer<QWidget> parent, QDate current, QDate first, QDate last) {
  // Guarded, because the parent may delete the dialog while the coroutine waits.
  QPointer<QDialog> dialog = new QDialog(parent);
  dialog->setObjectName(QStringLiteral("datePickerDialog"));
  auto* column = new QVBoxLayout(dialog);
  auto* calendar = new QCalendarWidget(dialog);
  calendar->setDateRange(first, last);
  calendar->setSelectedDate(current);
  calendar->setGridVisible(false);
  column->addWidget(calendar);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
  setButtonKind(cancel, ButtonKind::text);
  auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
  setButtonKind(ok, ButtonKind::filled);
  buttons->addWidget(cancel);
  buttons->addWidget(ok);
  column->addLayout(buttons);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  QObject::connect(calendar, &QCalendarWidget::activated, dialog, &QDialog::accept);
  const int code = co_await awaitDialog(dialog);
  // Must come before the calendar is touched: it is a child of the dialog and goes with it.
  if (!dialog) co_return std::nullopt;
  const QDate picked = calendar->selectedDate();
  // Deleted once control is back in the event loop; the day has been copied by then.
  dialog->deleteLater();
  if (code != QDialog::Accepted) co_return std::nullopt;
  co_return picked;
}

}  // namespace morvado
