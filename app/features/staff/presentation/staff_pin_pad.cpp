/*
 * Collects a PIN from taps or the keyboard and hands it to one of two tasks: verify(), which signs
 * the member in, or clock(), which records attendance. Both input paths meet in pressDigit(),
 * pressBackspace() and submit(), so the same limits hold for each. The state is the typed digits,
 * an error, an info text and the busy flag; refresh() redraws the dots, message and buttons from
 * it and has to follow every change. Busy is raised before a task starts and blocks new digits and
 * a second task. After a wait the tasks check that the pad still exists before touching it.
 */
#include "features/staff/presentation/staff_pin_pad.h"

#include "core/logging/error_text.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"
#include "features/staff/data/attendance_clock.h"
#include "features/staff/data/current_staff.h"
#include "features/staff/data/staff_repository.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace morvado {

namespace {

constexpr int kPadKeyWidth = 72;
constexpr int kPadKeyHeight = 60;
constexpr int kPadDotSize = 14;
constexpr int kPadMessageHeight = 28;
// The shortest PIN that submit() and clockInOut() pass on; kMaxDigits sets the upper end.
constexpr int kPadMinimumDigits = 4;

const QString kPadErrorColor = QStringLiteral("#C62828");
const QString kPadSuccessColor = QStringLiteral("#2E7D32");

QPushButton* padKey(const QString& text, QWidget* parent) {
  auto* key = new QPushButton(text, parent);
  key->setFixedSize(kPadKeyWidth, kPadKeyHeight);
  // A clicked key must not take the focus, since the pad itself handles the typed keys.
  key->setFocusPolicy(Qt::NoFocus);
  setButtonKind(key, ButtonKind::outlined);
  setTextStyle(key, TextStyle::titleLarge);
  return key;
}

}  // namespace

StaffPinPad::StaffPinPad(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
  setObjectName(QStringLiteral("staffPinPad"));
  setFocusPolicy(Qt::StrongFocus);
  // Tells Qt not to erase the background first, which obliges paintEvent() to fill the whole
  // widget.
  setAttribute(Qt::WA_OpaquePaintEvent);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  // Lets the keys be reached by scrolling when the window is lower than the page; the stretches at
  // both ends centre the page when it is higher.
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->viewport()->setAutoFillBackground(false);
  outer->addWidget(scroll);
  auto* page = new QWidget(scroll);
  page->setAutoFillBackground(false);
  scroll->setWidget(page);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(8);
  column->addStretch();

  auto* icon = new MaterialIcon(QStringLiteral("lock_person"), 48, IconStyle::outlined, page);
  icon->setAlignment(Qt::AlignCenter);
  column->addWidget(icon, 0, Qt::AlignHCenter);
  auto* title = new QLabel(QStringLiteral("Staff login"), page);
  setTextStyle(title, TextStyle::headlineSmall);
  title->setAlignment(Qt::AlignCenter);
  column->addWidget(title);
  auto* hint = new QLabel(QStringLiteral("Enter your PIN"), page);
  setTextStyle(hint, TextStyle::bodyMedium);
  hint->setAlignment(Qt::AlignCenter);
  column->addWidget(hint);

  auto* dotsRow = new QHBoxLayout;
  dotsRow->setSpacing(12);
  dotsRow->addStretch();
  // The loop variable is a reference to the array element, so each new label is stored in dots_.
  for (QLabel*& dot : dots_) {
    dot = new QLabel(page);
    dot->setFixedSize(kPadDotSize, kPadDotSize);
    dotsRow->addWidget(dot);
  }
  dotsRow->addStretch();
  column->addSpacing(8);
  column->addLayout(dotsRow);

  message_ = new QLabel(page);
  message_->setObjectName(QStringLiteral("pinPadMessage"));
  // A fixed height keeps the keys in place when a message comes or goes.
  message_->setFixedHeight(kPadMessageHeight);
  message_->setAlignment(Qt::AlignCenter);
  column->addWidget(message_);

  auto* keys = new QGridLayout;
  keys->setSpacing(10);
  for (int digit = 0; digit <= 9; ++digit) {
    digitKeys_[digit] = padKey(QString::number(digit), page);
    connect(digitKeys_[digit], &QPushButton::clicked, this, [this, digit] { pressDigit(digit); });
  }
  // Digits 1 to 9 fill three rows from the top left: 5 gives (5 - 1) / 3 = 1 and (5 - 1) % 3 = 1,
  // the centre, and 7 gives row 2, column 0. Zero does not fit the formula and is placed in the
  // last row by hand.
  for (int digit = 1; digit <= 9; ++digit) keys->addWidget(digitKeys_[digit], (digit - 1) / 3, (digit - 1) % 3);
  backspace_ = padKey(QString(), page);
  backspace_->setAccessibleName(QStringLiteral("Backspace"));
  backspace_->setIcon(materialIcon(QStringLiteral("backspace"), 24, IconStyle::outlined, AppTheme::primaryOf(this)));
  connect(backspace_, &QPushButton::clicked, this, &StaffPinPad::pressBackspace);
  submit_ = padKey(QString(), page);
  submit_->setAccessibleName(QStringLiteral("Sign in"));
  setButtonKind(submit_, ButtonKind::filled);
  connect(submit_, &QPushButton::clicked, this, &StaffPinPad::submit);
  keys->addWidget(backspace_, 3, 0);
  keys->addWidget(digitKeys_[0], 3, 1);
  keys->addWidget(submit_, 3, 2);
  auto* keysRow = new QHBoxLayout;
  keysRow->addStretch();
  keysRow->addLayout(keys);
  keysRow->addStretch();
  column->addSpacing(4);
  column->addLayout(keysRow);

  clock_ = new QPushButton(QStringLiteral("Clock in / out"), page);
  clock_->setFocusPolicy(Qt::NoFocus);
  setButtonKind(clock_, ButtonKind::text);
  clock_->setIcon(materialIcon(QStringLiteral("punch_clock"), 20, IconStyle::outlined, AppTheme::primaryOf(this)));
  connect(clock_, &QPushButton::clicked, this, &StaffPinPad::clockInOut);
  column->addSpacing(8);
  column->addWidget(clock_, 0, Qt::AlignHCenter);
  column->addStretch();
  // Comes last because refresh() uses the dots, the message, the submit key and the clock button,
  // which must all exist.
  refresh();
}

int StaffPinPad::filledDots() const { return static_cast<int>(digits_.size()); }

QString StaffPinPad::messageText() const { return error_.value_or(info_.value_or(QString())); }

// Ignored during a check and once six digits are in. A new digit clears the last message, so an
// old error does not stand beside a new attempt. The sixth digit does not submit by itself.
void StaffPinPad::pressDigit(int digit) {
  if (busy_ || digits_.size() >= kMaxDigits) return;
  digits_ += QString::number(digit);
  error_.reset();
  info_.reset();
  refresh();
}

void StaffPinPad::pressBackspace() {
  if (digits_.isEmpty()) return;
  digits_.chop(1);
  refresh();
}

// A PIN that is too short is refused here with a message and never reaches the repository; the
// digits stay, so the person can go on typing.
void StaffPinPad::submit() {
  if (busy_) return;
  if (digits_.size() < kPadMinimumDigits) {
    error_ = QStringLiteral("PIN must be 4–6 digits");
    refresh();
    return;
  }
  // Busy goes up before the task starts. In the other order, a check that failed at once would
  // clear the flag first and the pad would then stay blocked.
  setBusy(true);
  spawn(verify(QPointer(this), &container_, digits_));
}

void StaffPinPad::clockInOut() {
  if (busy_) return;
  if (digits_.size() < kPadMinimumDigits) {
    error_ = QStringLiteral("Enter your PIN, then tap Clock in / out");
    refresh();
    return;
  }
  setBusy(true);
  spawn(clock(QPointer(this), &container_, digits_));
}

// Three outcomes: a member signs in, an empty result means the PIN was not accepted, and an
// exception becomes a message of its own. The PIN is a copy, so later changes to digits_ do not
// affect the check, and the shared_ptr keeps the repository alive across the wait.
Task<void> StaffPinPad::verify(QPointer<StaffPinPad> self, ProviderContainer* container, QString pin) {
  const std::shared_ptr<StaffRepository> staff = container->read(staffRepositoryProvider);
  std::optional<StaffUser> member;
  std::optional<QString> failure;
  try {
    member = co_await staff->verifyPin(pin);
  } catch (...) {
    // Stays locked: a PIN that cannot be checked opens nothing.
    failure = QStringLiteral("Could not check the PIN: ") + errorText(std::current_exception());
  }
  // With the pad gone, nobody is signed in, even if the PIN was right.
  if (!self) co_return;
  if (member) {
    signInStaff(*container, *member);
    co_return;
  }
  self->setBusy(false);
  self->digits_.clear();
  // The argument of value_or() is evaluated even when failure is set, so throttle() must give a
  // usable result in both cases. It is read after the check.
  self->error_ = failure.value_or(wrongPinMessage(*staff->throttle()));
  self->refresh();
}

// Runs like verify() but never calls signInStaff(). If the pad disappears during the wait, just
// the message is lost; a clock already recorded stays.
Task<void> StaffPinPad::clock(QPointer<StaffPinPad> self, ProviderContainer* container, QString pin) {
  const std::shared_ptr<StaffRepository> staff = container->read(staffRepositoryProvider);
  std::optional<QString> confirmation;
  std::optional<QString> failure;
  try {
    confirmation = co_await clockWithPin(*container, pin);
  } catch (...) {
    failure = QStringLiteral("Could not record the clock: ") + errorText(std::current_exception());
  }
  if (!self) co_return;
  self->setBusy(false);
  self->digits_.clear();
  if (confirmation) {
    // The error has to go, because messageText() prefers it and would hide the confirmation.
    self->error_.reset();
  } else {
    self->error_ = failure.value_or(wrongPinMessage(*staff->throttle()));
  }
  // Without a confirmation this assigns nullopt and so clears an older info text as well.
  self->info_ = confirmation;
  self->refresh();
}

void StaffPinPad::setBusy(bool busy) {
  busy_ = busy;
  refresh();
}

void StaffPinPad::refresh() {
  const QColor primary = AppTheme::primaryOf(this);
  for (int n = 0; n < kMaxDigits; ++n) {
    // Dot n is filled once more than n digits are in: three digits fill dots 0, 1 and 2. The
    // radius is half of 14, so 7, which makes the square label round.
    const bool filled = digits_.size() > n;
    dots_[n]->setProperty("filled", filled);
    dots_[n]->setStyleSheet(QStringLiteral("border: 2px solid %1; border-radius: %2px; background: %3;")
                                .arg(primary.name())
                                .arg(kPadDotSize / 2)
                                .arg(filled ? primary.name() : QStringLiteral("transparent")));
  }
  message_->setText(messageText());
  message_->setStyleSheet(QStringLiteral("color: %1;").arg(error_ ? kPadErrorColor : kPadSuccessColor));
  const QColor onPrimary = AppTheme::themeFor(AppTheme::isDarkAt(this)).onPrimary;
  // The submit key is not disabled while busy; it shows an hourglass, and submit() itself ignores
  // the press.
  submit_->setIcon(materialIcon(busy_ ? QStringLiteral("hourglass_top") : QStringLiteral("login"), 24,
                                IconStyle::outlined, onPrimary));
  clock_->setEnabled(!busy_);
}

void StaffPinPad::keyPressEvent(QKeyEvent* event) {
  event->accept();  // nothing typed here reaches the screens below
  if (event->isAutoRepeat()) return;
  const QString text = event->text();
  // Testing the text and not the key code accepts the number row and the keypad alike. The range
  // test comes first because digitValue() also knows the digits of other scripts.
  if (text.size() == 1 && text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('9')) {
    pressDigit(text[0].digitValue());
  } else if (event->key() == Qt::Key_Backspace) {
    pressBackspace();
  } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    submit();
  }
}

void StaffPinPad::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  setFocus(Qt::OtherFocusReason);
  // Asks for the focus again once the event loop runs, in case something else took it while the
  // window was being shown. With the pad as context, the call is dropped if the pad is destroyed
  // first.
  QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
}

void StaffPinPad::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), AppTheme::themeFor(AppTheme::isDarkAt(this)).background);
}

namespace {

// A namespace-scope object, so it is constructed at program start without any call. The pad it
// builds has no parent.
const ShotRegistration kLockPadShot{"lock-pad",
                                    [](ProviderContainer& c) -> QWidget* { return new StaffPinPad(c); }};

}  // namespace

}  // namespace morvado
