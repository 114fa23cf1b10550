/*
 * Takes a staff PIN in a dialog and passes it to clockWithPin, leaving the dialog open for another
 * try when that does not succeed. submit checks the length, blocks a second run and spawns clock,
 * which waits for the answer. On success clock stores result_ and accepts; otherwise it unlocks
 * the form, empties the field and shows one message. showClockInOutDialog waits for the close,
 * reads the result and only then disposes of the dialog.
 */
#include "features/staff/presentation/clock_in_out_dialog.h"

#include "core/logging/error_text.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/dialog_button_row.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"
#include "core/widgets/modal_dialog.h"
#include "features/staff/data/attendance_clock.h"
#include "features/staff/data/staff_repository.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace morvado {

namespace {

constexpr int kClockDialogWidth = 320;
// Both limits are also written out in submit's message, which has to change along with them.
constexpr int kClockPinMaxDigits = 6;
constexpr int kClockPinMinDigits = 4;

// Only digits stay, at most six of them, whatever was typed or pasted.
void keepPinDigits(QLineEdit* field) {
  QString digits;
  for (const QChar c : field->text()) {
    if (c >= u'0' && c <= u'9' && digits.size() < kClockPinMaxDigits) digits += c;
  }
  // Sets the text only when something was dropped, as "12a4" becoming "124", because setText moves
  // the cursor to the end and would disturb an edit in the middle.
  if (digits != field->text()) field->setText(digits);
}

}  // namespace

ClockInOutDialog::ClockInOutDialog(ProviderContainer& container, QWidget* parent)
    : QDialog(parent), container_(container) {
  setObjectName(QStringLiteral("clockInOutDialog"));
  setWindowTitle(QStringLiteral("Clock in / out"));
  auto* column = new QVBoxLayout(this);
  column->setSpacing(8);
  auto* title = new QLabel(windowTitle(), this);
  setTextStyle(title, TextStyle::titleLarge);
  column->addWidget(title);
  auto* content = new QWidget(this);
  content->setFixedWidth(kClockDialogWidth);
  auto* fields = new QVBoxLayout(content);
  fields->setContentsMargins(0, 0, 0, 0);
  auto* text =
      new QLabel(QStringLiteral("Enter your staff PIN. You will be clocked in, or out if you are already clocked in."),
                 content);
  text->setWordWrap(true);
  fields->addWidget(text);
  auto* caption = new QLabel(QStringLiteral("PIN"), content);
  setInputLabel(caption);
  fields->addWidget(caption);
  pin_ = new QLineEdit(content);
  pin_->setObjectName(QStringLiteral("clockPinField"));
  pin_->setEchoMode(QLineEdit::Password);
  pin_->setStyleSheet(QStringLiteral("lineedit-password-character: 8226;"));  // "•"
  pin_->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
  pin_->setMaxLength(kClockPinMaxDigits);
  caption->setBuddy(pin_);
  fields->addWidget(pin_);
  error_ = dialogErrorLabel(content);
  fields->addWidget(error_);
  column->addWidget(content);
  column->addStretch(1);
  submit_ = addCancelConfirmRow(this, column, QStringLiteral("Clock in / out"));

  // textEdited fires for the user's edits only, so neither the setText in keepPinDigits nor the
  // clear after a failure comes back here.
  connect(pin_, &QLineEdit::textEdited, this, [this] { keepPinDigits(pin_); });
  connect(pin_, &QLineEdit::returnPressed, this, &ClockInOutDialog::submit);
  connect(submit_, &QPushButton::clicked, this, &ClockInOutDialog::submit);
  pin_->setFocus();
}

// isVisible is also false while the dialog itself is not on screen, so an error then reads as
// empty.
QString ClockInOutDialog::errorText() const { return error_->isVisible() ? error_->text() : QString(); }

void ClockInOutDialog::showError(const QString& error) {
  error_->setText(error);
  error_->show();
}

void ClockInOutDialog::submit() {
  // Return in the field reaches this method even while the button is disabled, so the flag is what
  // stops a second clock.
  if (running_) return;
  const QString pin = pin_->text().trimmed();
  if (pin.size() < kClockPinMinDigits) return showError(QStringLiteral("PIN must be 4–6 digits"));
  // Locked before the spawn: if clock ended before spawn returned, locking afterwards would leave
  // the form shut for good.
  running_ = true;
  submit_->setEnabled(false);
  spawn(clock(QPointer(this), &container_, pin));
}

// Static, with a guarded pointer and its own copy of the PIN, because the dialog can be destroyed
// during the wait. No member is touched until self has been checked.
Task<void> ClockInOutDialog::clock(QPointer<ClockInOutDialog> self, ProviderContainer* container, QString pin) {
  const std::shared_ptr<StaffRepository> staff = container->read(staffRepositoryProvider);
  // Three outcomes: done is set when the clock was recorded, failure when something threw, and
  // neither when the PIN was not accepted.
  std::optional<QString> done;
  std::optional<QString> failure;
  try {
    done = co_await clockWithPin(*container, pin);
  } catch (...) {
    // The namespace is spelled out because the member errorText() hides the free function of that
    // name.
    failure = QStringLiteral("Could not record the clock: ") + morvado::errorText(std::current_exception());
  }
  if (!self) co_return;
  if (done) {
    // Stored before accept, since closing the dialog is what lets showClockInOutDialog go on and
    // read it.
    self->result_ = done;
    self->accept();
    co_return;
  }
  self->running_ = false;
  self->submit_->setEnabled(true);
  self->pin_->clear();
  self->showError(failure.value_or(wrongPinMessage(*staff->throttle())));
}

Task<void> showClockInOutDialog(QPointer<QWidget> host, ProviderContainer* container) {
  if (!host) co_return;
  QPointer<ClockInOutDialog> dialog = new ClockInOutDialog(*container, host);
  co_await awaitDialog(dialog.data());
  // The host owns the dialog and may have taken it down during the wait.
  if (!dialog) co_return;
  const std::optional<QString> done = dialog->result();
  dialog->deleteLater();
  // A cancelled dialog has no result and says nothing, and neither does a clock whose host has
  // gone or been hidden since.
  if (done && host && host->isVisible()) showAppSnackBar(*done, QColor());
}

namespace {

const ShotRegistration kClockInOutShot{"clock-in-out", [](ProviderContainer& c) -> QWidget* {
                                         return new ClockInOutDialog(c);
                                       }};

}  // namespace

}  // namespace morvado
