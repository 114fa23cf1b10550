#include "features/shifts/presentation/open_shift_dialog.h"

#include "core/widgets/theme_roles.h"
#include "domain/money.h"
#include "features/inventory/presentation/modal_dialog.h"
#include "features/shifts/data/shift_service.h"
#include "features/staff/data/current_staff.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <cmath>

namespace morvado {

double parseCashAmount(const QString& text) {
  bool ok = false;
  const double cash = text.trimmed().toDouble(&ok);
  return ok && std::isfinite(cash) ? cash : 0;
}

Task<std::optional<std::int64_t>> showOpenShiftDialog(QPointer<QWidget> host, ProviderContainer* container) {
  if (!host) co_return std::nullopt;
  auto* dialog = new QDialog(host);
  dialog->setObjectName(QStringLiteral("openShiftDialog"));
  dialog->setWindowTitle(QStringLiteral("Open shift"));
  auto* column = new QVBoxLayout(dialog);
  auto* title = new QLabel(QStringLiteral("Open shift"), dialog);
  setTextStyle(title, TextStyle::titleMedium);
  column->addWidget(title);
  auto* text = new QLabel(QStringLiteral("Count the cash in the drawer before you start billing."), dialog);
  text->setWordWrap(true);
  setTextStyle(text, TextStyle::bodyMedium);
  column->addWidget(text);
  auto* label = new QLabel(QStringLiteral("Opening cash"), dialog);
  setTextStyle(label, TextStyle::labelSmall);
  column->addWidget(label);
  auto* field = new QLineEdit(QStringLiteral("0"), dialog);
  field->setObjectName(QStringLiteral("openingCashField"));
  field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), field));
  field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  field->selectAll();
  label->setBuddy(field);
  column->addWidget(field);
  auto* buttons = new QDialogButtonBox(dialog);
  QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  QPushButton* open = buttons->addButton(QStringLiteral("Open shift"), QDialogButtonBox::AcceptRole);
  cancel->setAutoDefault(false);
  open->setDefault(true);
  setButtonKind(open, ButtonKind::filled);
  column->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  QObject::connect(field, &QLineEdit::returnPressed, dialog, &QDialog::accept);
  field->setFocus();

  const QPointer<QDialog> shown = dialog;
  const int answer = co_await awaitDialog(shown);
  const QString typed = shown ? field->text() : QString();
  if (shown) shown->deleteLater();
  if (answer != QDialog::Accepted) co_return std::nullopt;
  Task<std::int64_t> opening =
      container->read(shiftServiceProvider)
          ->open(currentStaffName(*container), Money::clampedFromRupees(parseCashAmount(typed)).rupees());
  co_return co_await std::move(opening);
}

}  // namespace morvado
