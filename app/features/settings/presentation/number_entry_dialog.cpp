/*
 * Opens a dialog for one number and hands the answer to the awaiting caller. Save stores the
 * parsed value and closes; the dialog's finished signal then completes the task, with Cancel
 * leaving the value empty. The range is checked only after closing.
 */
#include "features/settings/presentation/number_entry_dialog.h"

#include "core/utils/completer.h"
#include "core/widgets/theme_roles.h"

#include <QDialog>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace morvado {

QString formatSettingNumber(double value) {
  return value == std::floor(value) ? QString::number(value, 'f', 0) : QString::number(value, 'f', 2);
}

Task<std::optional<double>> askPositiveNumber(QWidget* parent, QString label, double current) {
  auto* dialog = new QDialog(parent);
  dialog->setObjectName(QStringLiteral("numberDialog"));
  // The dialog deletes itself once closed, so nothing after the co_await may touch it or its
  // field.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(label);
  auto* column = new QVBoxLayout(dialog);
  auto* field = new QLineEdit(formatSettingNumber(current), dialog);
  field->setAccessibleName(label);
  // A number field: a scanner's burst into it is refused as a code, and its Enter saves nothing.
  field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  column->addWidget(field);
  auto* buttons = new QHBoxLayout;
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
  auto* save = new QPushButton(QStringLiteral("Save"), dialog);
  setButtonKind(cancel, ButtonKind::text);
  setButtonKind(save, ButtonKind::filled);
  buttons->addStretch();
  buttons->addWidget(cancel);
  buttons->addWidget(save);
  column->addLayout(buttons);

  // Shared by the Save and finished handlers, and still empty if the dialog closes without Save.
  auto entered = std::make_shared<std::optional<double>>();
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  QObject::connect(save, &QPushButton::clicked, dialog, [dialog, field, entered] {
    bool ok = false;
    const double value = field->text().trimmed().toDouble(&ok);
    if (!ok) return;  // not a number: stays open
    *entered = value;
    dialog->accept();
  });
  Completer<std::optional<double>> answer;
  Task<std::optional<double>> answered = answer.task();
  QObject::connect(dialog, &QDialog::finished, dialog, [answer, entered](int) mutable {
    if (!answer.isCompleted()) answer.complete(*entered);
  });
  dialog->open();
  field->setFocus();
  std::optional<double> number = co_await std::move(answered);
  // Entering 0 or -3 parses and closes the dialog, but the caller gets no number, just as after
  // Cancel.
  if (number && (!std::isfinite(*number) || *number <= 0)) number.reset();
  co_return number;
}

}  // namespace morvado
