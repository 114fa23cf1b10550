/*
 * Edits one staff member, or adds one when none is given. The constructor builds the fields, fills
 * them and connects them last; from then on changes to the login box, pay type or joining date go
 * through refresh, which derives what is shown. Saving runs store as a coroutine: it checks the
 * form, asks the repository whether a typed PIN is taken, and adds or updates the member. saving_
 * spans the repository calls, blocks a second save and is cleared on failure; success accepts the
 * dialog.
 */
#include "features/staff/presentation/staff_edit_dialog.h"

#include "core/logging/error_text.h"
#include "core/providers/core_providers.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/dialog_button_row.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"
#include "domain/money.h"
#include "features/staff/data/current_staff.h"
#include "features/staff/data/keep_admin_rule.h"
#include "features/staff/data/staff_repository.h"
#include "features/staff/data/staff_user_role.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace morvado {

namespace {

constexpr int kStaffDialogWidth = 380;
// Printed with the C locale, so 5 March 2025 reads "05 Mar 2025" whatever the system language.
const QString kJoinedPattern = QStringLiteral("dd MMM yyyy");

QLineEdit* staffField(const QString& label, QVBoxLayout* column, QWidget* parent) {
  auto* caption = new QLabel(label, parent);
  setInputLabel(caption);
  column->addWidget(caption);
  auto* field = new QLineEdit(parent);
  column->addWidget(field);
  return field;
}

// The amount as typed; 0 when it is no number (two points, empty).
double typedSalary(const QString& text) {
  bool readable = false;
  const double amount = text.trimmed().toDouble(&readable);
  return readable && std::isfinite(amount) ? amount : 0;
}

// Runs a dialog of its own and blocks in exec until it closes. No value means it was cancelled,
// not that the date was cleared, so the caller must then leave the date as it was.
std::optional<QDate> pickDay(QWidget* parent, std::optional<QDate> current) {
  QDialog picker(parent);
  picker.setWindowTitle(QStringLiteral("Joining date"));
  auto* column = new QVBoxLayout(&picker);
  auto* calendar = new QCalendarWidget(&picker);
  calendar->setDateRange(QDate(1990, 1, 1), QDate(QDate::currentDate().year() + 1, 1, 1));
  calendar->setSelectedDate(current.value_or(QDate::currentDate()));
  column->addWidget(calendar);
  QObject::connect(calendar, &QCalendarWidget::activated, &picker, &QDialog::accept);
  QObject::connect(addCancelConfirmRow(&picker, column, QStringLiteral("OK")), &QPushButton::clicked, &picker,
                   &QDialog::accept);
  if (picker.exec() != QDialog::Accepted) return std::nullopt;
  return calendar->selectedDate();
}

}  // namespace

// member is moved into member_, so the body reads the field; an empty one stands for a new member
// all through the dialog.
StaffEditDialog::StaffEditDialog(ProviderContainer& container, std::optional<StaffUser> member, QWidget* parent)
    : QDialog(parent), container_(container), member_(std::move(member)) {
  setObjectName(QStringLiteral("staffEditDialog"));
  setWindowTitle(member_ ? QStringLiteral("Edit ") + member_->name : QStringLiteral("Add staff"));
  setFixedWidth(kStaffDialogWidth);
  auto* outer = new QVBoxLayout(this);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  outer->addWidget(scroll, 1);
  auto* page = new QWidget(scroll);
  scroll->setWidget(page);
  auto* column = new QVBoxLayout(page);
  column->setSpacing(6);
  auto* title = new QLabel(windowTitle(), page);
  setTextStyle(title, TextStyle::titleLarge);
  column->addWidget(title);

  name_ = staffField(QStringLiteral("Name"), column, page);
  designation_ = staffField(QStringLiteral("Designation (optional)"), column, page);
  designation_->setPlaceholderText(QStringLiteral("Cashier, Cook, Helper…"));
  phone_ = staffField(QStringLiteral("Phone (optional)"), column, page);
  phone_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9+ ]*")), phone_));
  phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);

  auto* joinedCaption = new QLabel(QStringLiteral("Joining date (optional)"), page);
  setInputLabel(joinedCaption);
  column->addWidget(joinedCaption);
  auto* joinedRow = new QHBoxLayout;
  joinedLabel_ = new QLabel(page);
  joinedRow->addWidget(joinedLabel_, 1);
  const QColor primary = AppTheme::primaryOf(this);
  pickJoined_ = new QPushButton(page);
  pickJoined_->setAccessibleName(QStringLiteral("Pick the joining date"));
  pickJoined_->setIcon(materialIcon(QStringLiteral("calendar_month"), 20, IconStyle::outlined, primary));
  setButtonKind(pickJoined_, ButtonKind::text);
  clearJoined_ = new QPushButton(page);
  clearJoined_->setAccessibleName(QStringLiteral("Clear the joining date"));
  clearJoined_->setIcon(materialIcon(QStringLiteral("clear"), 20, IconStyle::outlined, primary));
  setButtonKind(clearJoined_, ButtonKind::text);
  joinedRow->addWidget(pickJoined_);
  joinedRow->addWidget(clearJoined_);
  column->addLayout(joinedRow);

  auto* payRow = new QHBoxLayout;
  auto* payColumn = new QVBoxLayout;
  auto* payCaption = new QLabel(QStringLiteral("Pay"), page);
  setInputLabel(payCaption);
  payColumn->addWidget(payCaption);
  salaryType_ = new QComboBox(page);
  // Each entry carries its enum value as data, so reading and selecting go by that value and not
  // by the label or position.
  for (SalaryType type : kSalaryTypes) salaryType_->addItem(labelOf(type), static_cast<int>(type));
  payColumn->addWidget(salaryType_);
  payRow->addLayout(payColumn, 1);
  auto* amountColumn = new QVBoxLayout;
  auto* amountCaption = new QLabel(QStringLiteral("Amount"), page);
  setInputLabel(amountCaption);
  amountColumn->addWidget(amountCaption);
  auto* amountRow = new QHBoxLayout;
  salary_ = new QLineEdit(page);
  salary_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), salary_));
  salary_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  amountRow->addWidget(salary_, 1);
  suffix_ = new QLabel(page);
  amountRow->addWidget(suffix_);
  amountColumn->addLayout(amountRow);
  payRow->addLayout(amountColumn, 1);
  column->addLayout(payRow);

  canLogin_ = new QCheckBox(QStringLiteral("Can log in to the register"), page);
  column->addWidget(canLogin_);
  auto* loginHint = new QLabel(
      QStringLiteral("Needs a PIN. Turn off for staff who only need attendance (cooks, helpers…)."), page);
  loginHint->setWordWrap(true);
  setTextStyle(loginHint, TextStyle::bodySmall);
  column->addWidget(loginHint);
  loginFields_ = new QWidget(page);
  auto* loginColumn = new QVBoxLayout(loginFields_);
  loginColumn->setContentsMargins(0, 0, 0, 0);
  const bool hasLogin = member_ && canLogin(*member_);
  pin_ = staffField(hasLogin ? QStringLiteral("New PIN (leave blank to keep)") : QStringLiteral("PIN (4–6 digits)"),
                    loginColumn, loginFields_);
  pin_->setEchoMode(QLineEdit::Password);
  pin_->setMaxLength(6);
  // Up to six digits are accepted while typing; the lower limit of four waits for store, since a
  // PIN in progress is shorter.
  pin_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), pin_));
  auto* roleCaption = new QLabel(QStringLiteral("Role"), loginFields_);
  setInputLabel(roleCaption);
  loginColumn->addWidget(roleCaption);
  role_ = new QComboBox(loginFields_);
  for (StaffUserRole role : kStaffUserRoles) role_->addItem(labelOf(role), static_cast<int>(role));
  loginColumn->addWidget(role_);
  column->addWidget(loginFields_);
  error_ = new QLabel(page);
  error_->setObjectName(QStringLiteral("staffEditError"));
  error_->setWordWrap(true);
  error_->setStyleSheet(QStringLiteral("color: #C62828;"));
  error_->hide();
  column->addWidget(error_);
  column->addStretch();

  // The buttons go into the outer layout, below the scroll area, so they stay in view when the
  // form is longer than the window.
  save_ = addCancelConfirmRow(this, outer, QStringLiteral("Save"));

  // The fields as the member has them, or a new member's proposal.
  if (member_) {
    name_->setText(member_->name);
    designation_->setText(member_->designation.value_or(QString()));
    phone_->setText(member_->phone.value_or(QString()));
    if (member_->joiningDate) joined_ = member_->joiningDate->date();
    salaryType_->setCurrentIndex(salaryType_->findData(static_cast<int>(salaryOf(*member_))));
    // No salary leaves the field empty, which typedSalary reads back as 0.
    if (member_->salaryAmount > 0) {
      salary_->setText(QString::number(static_cast<qint64>(std::llround(member_->salaryAmount))));
    }
    canLogin_->setChecked(hasLogin);
    role_->setCurrentIndex(role_->findData(static_cast<int>(staffRoleOf(*member_))));
  } else {
    canLogin_->setChecked(true);
    // The first member of an empty list is proposed as owner, since PIN login needs an Owner or
    // Admin who can sign in; later ones start as cashier.
    const bool firstMember = staffListOrEmpty(container_.read(staffUsersProvider)).empty();
    role_->setCurrentIndex(
        role_->findData(static_cast<int>(firstMember ? StaffUserRole::owner : StaffUserRole::cashier)));
    name_->setFocus();
  }

  // Connected after the fields are filled, so filling them does not run refresh each time; the
  // call at the end does it once.
  connect(canLogin_, &QCheckBox::toggled, this, [this] { refresh(); });
  connect(salaryType_, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
  connect(pickJoined_, &QPushButton::clicked, this, [this] {
    if (const std::optional<QDate> day = pickDay(this, joined_)) setJoined(day);
  });
  connect(clearJoined_, &QPushButton::clicked, this, [this] { setJoined(std::nullopt); });
  connect(save_, &QPushButton::clicked, this, &StaffEditDialog::save);
  refresh();
}

QString StaffEditDialog::joinedText() const { return joinedLabel_->text(); }

void StaffEditDialog::setJoined(std::optional<QDate> day) {
  joined_ = day;
  refresh();
}

QString StaffEditDialog::errorText() const { return error_->isVisible() ? error_->text() : QString(); }

// One of the two date buttons is shown at a time, so a set date is cleared before another is
// picked. Hiding the login fields does not empty them, which is why store looks at the login box
// before it uses the PIN.
void StaffEditDialog::refresh() {
  joinedLabel_->setText(joined_ ? QLocale::c().toString(*joined_, kJoinedPattern) : QStringLiteral("—"));
  clearJoined_->setVisible(joined_.has_value());
  pickJoined_->setVisible(!joined_.has_value());
  suffix_->setText(suffixOf(static_cast<SalaryType>(salaryType_->currentData().toInt())));
  loginFields_->setVisible(canLogin_->isChecked());
  save_->setEnabled(!saving_);
}

void StaffEditDialog::save() {
  if (saving_) return;
  spawn(store(QPointer(this), &container_));
}

// Runs up to the first repository call without a pause, so the form is read and checked in one go,
// with no chance for the fields to change in between. During a wait the dialog may be closed,
// which turns self null once it is deleted.
Task<void> StaffEditDialog::store(QPointer<StaffEditDialog> self, ProviderContainer* container) {
  const QString name = self->name_->text().trimmed();
  const QString pin = self->pin_->text().trimmed();
  const double amount = typedSalary(self->salary_->text());
  const bool loginOn = self->canLogin_->isChecked();
  const std::optional<StaffUser> member = self->member_;
  // A PIN must be typed when login is switched on for someone who has none: a new member, or one
  // kept for attendance only. A member who has a login may leave it blank.
  const bool needsPin = loginOn && (!member || !canLogin(*member));
  const auto role = static_cast<StaffUserRole>(self->role_->currentData().toInt());
  const auto salaryType = static_cast<SalaryType>(self->salaryType_->currentData().toInt());
  // Captures self by reference and dereferences it, so it may be called only while self is not
  // null.
  const auto fail = [&self](const QString& message) {
    self->error_->setText(message);
    self->error_->show();
  };
  if (name.isEmpty()) co_return fail(QStringLiteral("Enter a name"));
  // Login on, member with a login, blank PIN: passes, as the PIN is kept. The same with "12" fails
  // for its two digits. A new member with a blank PIN fails with the other message, as size 0 is
  // below 4. With login off the PIN is not looked at.
  if (loginOn && (needsPin || !pin.isEmpty()) && (pin.size() < 4 || pin.size() > 6)) {
    co_return fail(needsPin ? QStringLiteral("Set a 4–6 digit PIN") : QStringLiteral("PIN must be 4–6 digits"));
  }
  if (amount < 0) co_return fail(QStringLiteral("Salary cannot be negative"));
  // Adding someone cannot take a login away, so only edits are tested. The rule is given the list
  // and a copy of the member as they would be after saving, for instance an only owner turned
  // cashier, before anything is written.
  if (member && container->read(staffLoginEnabledProvider)) {
    StaffUser after = *member;
    after.pinHash = loginOn ? QStringLiteral("kept") : QString();  // only whether it can log in counts
    after.role = storageOf(role);
    const std::vector<StaffUser> list = staffListOrEmpty(container->read(staffUsersProvider));
    if (!keepsAdminLogin(list, *member, after)) {
      co_return fail(QStringLiteral("PIN login is on — keep at least one active Owner or Admin with a PIN."));
    }
    const std::optional<StaffUser> signedIn = container->read(currentStaffProvider);
    // Someone else may still hold an admin login, so the rule above can pass; this keeps the
    // member signed in from removing the login they are using.
    if (signedIn && signedIn->id == member->id && !loginOn) {
      co_return fail(QStringLiteral("You are signed in as %1 — sign in as someone else to remove this login.")
                         .arg(signedIn->name));
    }
  }
  self->saving_ = true;
  self->refresh();
  // Holding the shared pointer keeps the repository alive across the waits.
  const std::shared_ptr<StaffRepository> staff = container->read(staffRepositoryProvider);
  try {
    // Only a PIN that was typed is looked up. The member's own id goes with it so that typing
    // their present PIN again can be told from using someone else's.
    if (loginOn && !pin.isEmpty() &&
        co_await staff->pinInUse(pin, member ? std::optional(member->id) : std::nullopt)) {
      if (!self) co_return;
      self->saving_ = false;
      self->refresh();
      co_return fail(QStringLiteral("That PIN is already used by someone else"));
    }
    const std::optional<QDateTime> joined =
        self->joined_ ? std::optional(QDateTime(*self->joined_, QTime(0, 0))) : std::nullopt;
    const Money salary = Money::clampedFromRupees(amount);
    if (!member) {
      co_await staff->add({.name = name,
                           .pin = loginOn ? std::optional(pin) : std::nullopt,
                           .role = role,
                           .phone = self->phone_->text(),
                           .designation = self->designation_->text(),
                           .joiningDate = joined,
                           .salaryType = salaryType,
                           .salaryAmount = salary});
    } else {
      // A missing pin here stands for two cases, which removeLogin tells apart: with login on and
      // the field blank it is false and the PIN is kept, with login switched off for someone who
      // had one it is true.
      co_await staff->update(member->id, {.name = name,
                                          .pin = loginOn && !pin.isEmpty() ? std::optional(pin) : std::nullopt,
                                          .removeLogin = !loginOn && canLogin(*member),
                                          .role = role,
                                          .phone = self->phone_->text(),
                                          .designation = self->designation_->text(),
                                          .joiningDate = joined,
                                          .salaryType = salaryType,
                                          .salaryAmount = salary});
    }
  } catch (...) {
    // A failed PIN lookup and a failed write both end here; the form keeps what was typed and can
    // be saved again.
    if (!self) co_return;
    self->saving_ = false;
    self->refresh();
    co_return fail(morvado::errorText(std::current_exception()));
  }
  if (self) self->accept();
}

namespace {

// With no member given, this is the form for adding staff.
const ShotRegistration kStaffEditShot{"staff-edit", [](ProviderContainer& c) -> QWidget* {
                                        return new StaffEditDialog(c, std::nullopt);
                                      }};

}  // namespace

}  // namespace morvado
