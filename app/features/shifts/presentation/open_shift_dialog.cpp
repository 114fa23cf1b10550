/*
 * Asks for the opening cash and passes it to the shift service, which answers with a shift id. The
 * dialog itself only collects text; showOpenShiftDialog waits for the answer, parses the text and
 * makes the service call after the dialog has been accepted. The parser is shared with the closing
 * dialog, so both read typed cash alike.
 */
#include "features/shifts/presentation/open_shift_dialog.h"

#include "core/widgets/dialog_button_row.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"
#include "domain/money.h"
#include "core/widgets/modal_dialog.h"
#include "features/shifts/data/shift_service.h"
#include "features/staff/data/current_staff.h"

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
  // Conversion also accepts words such as "inf" and "nan", hence the finite test. "12.50" gives
  // 12.5, while "" and "1.2.3" give 0.
  return ok && std::isfinite(cash) ? cash : 0;
}

OpenShiftDialog::OpenShiftDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("openShiftDialog"));
  setWindowTitle(QStringLiteral("Open shift"));
  auto* column = new QVBoxLayout(this);
  auto* title = new QLabel(QStringLiteral("Open shift"), this);
  setTextStyle(title, TextStyle::titleMedium);
  column->addWidget(title);
  auto* text = new QLabel(QStringLiteral("Count the cash in the drawer before you start billing."), this);
  text->setWordWrap(true);
  setTextStyle(text, TextStyle::bodyMedium);
  column->addWidget(text);
  auto* label = new QLabel(QStringLiteral("Opening cash"), this);
  setTextStyle(label, TextStyle::labelSmall);
  column->addWidget(label);
  field_ = new QLineEdit(QStringLiteral("0"), this);
  field_->setObjectName(QStringLiteral("openingCashField"));
  field_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), field_));
  field_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  field_->selectAll();
  label->setBuddy(field_);
  column->addWidget(field_);
  column->addStretch(1);
  QPushButton* open = addCancelConfirmRow(this, column, QStringLiteral("Open shift"));
  connect(open, &QPushButton::clicked, this, &QDialog::accept);
  // Enter confirms like the button. The validator accepts an empty field as well, which then opens
  // with 0.
  connect(field_, &QLineEdit::returnPressed, this, &QDialog::accept);
  field_->setFocus();
}

Task<std::optional<std::int64_t>> showOpenShiftDialog(QPointer<QWidget> host, ProviderContainer* container) {
  if (!host) co_return std::nullopt;
  const QPointer<OpenShiftDialog> shown = new OpenShiftDialog(host);
  const int answer = co_await awaitDialog(QPointer<QDialog>(shown.data()));
  // The text is taken before the dialog is released; if the dialog went with its host, there is
  // nothing to read.
  const QString typed = shown ? shown->openingCashField()->text() : QString();
  if (shown) shown->deleteLater();
  if (answer != QDialog::Accepted) co_return std::nullopt;
  // Nothing here catches a failure, so one from the service reaches whoever awaits this coroutine.
  Task<std::int64_t> opening =
      container->read(shiftServiceProvider)
          ->open(currentStaffName(*container), Money::clampedFromRupees(parseCashAmount(typed)).rupees());
  co_return co_await std::move(opening);
}

namespace {

const ShotRegistration kOpenShiftShot{"open-shift", [](ProviderContainer&) -> QWidget* { return new OpenShiftDialog; }};

}  // namespace

}  // namespace morvado
