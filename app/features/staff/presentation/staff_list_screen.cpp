/*
 * Builds the staff page and keeps its member rows in step with the repository. The constructor
 * lays out the list and the add form, then starts a first read; adding a member or switching one
 * on or off writes through staffRepositoryProvider and then calls reload(), which hands the rows
 * to showMembers(). Nothing here listens for changes, so a write made elsewhere shows only after
 * the next reload. The asynchronous steps hold the screen through a QPointer and touch it after a
 * wait only if it still exists.
 */
#include "features/staff/presentation/staff_list_screen.h"

#include "core/logging/app_log.h"
#include "core/logging/error_text.h"
#include "core/widgets/card.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"
#include "features/staff/data/staff_repository.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>

namespace morvado {

namespace {

// Every role other than kStaffRoleCashier reads as Manager, so a new role needs its own case here
// to show under its own name.
QString roleLabel(const QString& role) {
  return role == kStaffRoleCashier ? QStringLiteral("Cashier") : QStringLiteral("Manager");
}

}  // namespace

StaffListScreen::StaffListScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  outer->addWidget(scroll);
  auto* page = new QWidget(scroll);
  scroll->setWidget(page);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(24, 20, 24, 20);
  column->setSpacing(16);
  auto* title = new QLabel(QStringLiteral("Staff"), page);
  setTextStyle(title, TextStyle::titleLarge);
  column->addWidget(title);

  auto* members = new Card(page);
  auto* membersColumn = new QVBoxLayout(members);
  membersColumn->setContentsMargins(16, 14, 16, 14);
  auto* membersTitle = new QLabel(QStringLiteral("Team members"), members);
  setTextStyle(membersTitle, TextStyle::titleMedium);
  membersColumn->addWidget(membersTitle);
  empty_ = new QLabel(QStringLiteral("No staff yet. Add the first member below."), members);
  empty_->setWordWrap(true);
  membersColumn->addWidget(empty_);
  list_ = new QVBoxLayout;
  list_->setSpacing(4);
  membersColumn->addLayout(list_);
  column->addWidget(members);

  auto* form = new Card(page);
  auto* formColumn = new QVBoxLayout(form);
  formColumn->setContentsMargins(16, 14, 16, 14);
  formColumn->setSpacing(8);
  auto* formTitle = new QLabel(QStringLiteral("Add staff"), form);
  setTextStyle(formTitle, TextStyle::titleMedium);
  formColumn->addWidget(formTitle);
  auto* fields = new QHBoxLayout;
  name_ = new QLineEdit(form);
  name_->setPlaceholderText(QStringLiteral("Name"));
  name_->setMaxLength(100);
  pin_ = new QLineEdit(form);
  pin_->setPlaceholderText(QStringLiteral("PIN (4 to 8 digits)"));
  pin_->setEchoMode(QLineEdit::Password);
  pin_->setMaxLength(8);
  // The validator blocks anything but digits while typing. It has no lower limit: "12" matches
  // {0,8}, so a short PIN is not stopped here but goes on to addStaff().
  pin_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,8}")), pin_));
  role_ = new QComboBox(form);
  // The item data, not the label, is what addMember() passes on as the role, so the visible text
  // can change without touching the value sent.
  role_->addItem(QStringLiteral("Cashier"), kStaffRoleCashier);
  role_->addItem(QStringLiteral("Manager"), kStaffRoleManager);
  fields->addWidget(name_, 2);
  fields->addWidget(pin_, 1);
  fields->addWidget(role_);
  formColumn->addLayout(fields);
  error_ = new QLabel(form);
  error_->setStyleSheet(QStringLiteral("color: #C62828;"));
  error_->setVisible(false);
  formColumn->addWidget(error_);
  add_ = new QPushButton(QStringLiteral("Add staff member"), form);
  setButtonKind(add_, ButtonKind::filled);
  formColumn->addWidget(add_, 0, Qt::AlignLeft);
  column->addWidget(form);
  column->addStretch();

  connect(add_, &QPushButton::clicked, this, [this] { spawn(addMember(QPointer(this), &container_)); });
  spawn(reload(QPointer(this), &container_));
}

QStringList StaffListScreen::memberLines() const { return lines_; }

// isVisible() is also false while a parent is hidden, so this is empty until the screen itself is
// on show.
QString StaffListScreen::errorText() const { return error_->isVisible() ? error_->text() : QString(); }

void StaffListScreen::showMembers(const std::vector<StaffUser>& members) {
  // takeAt() gives up the layout item but deletes neither it nor its row, so both are deleted
  // here; deleting the row takes its label and button along as children.
  while (QLayoutItem* item = list_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  lines_.clear();
  for (const StaffUser& member : members) {
    auto* row = new QWidget(this);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    const QString text = member.name + QStringLiteral(" · ") + roleLabel(member.role) +
                         (member.isActive ? QString() : QStringLiteral(" (inactive)"));
    lines_.append(text);
    auto* label = new QLabel(text, row);
    label->setEnabled(member.isActive);
    line->addWidget(label, 1);
    auto* toggle = new QPushButton(member.isActive ? QStringLiteral("Deactivate") : QStringLiteral("Activate"), row);
    setButtonKind(toggle, ButtonKind::text);
    line->addWidget(toggle);
    // The id and the wanted state are copied when the row is built: an active member's button
    // carries active = false, an inactive one's carries true.
    connect(toggle, &QPushButton::clicked, this, [this, id = member.id, active = !member.isActive] {
      spawn(toggleActive(QPointer(this), &container_, id, active));
    });
    list_->addWidget(row);
  }
  empty_->setVisible(members.empty());
}

Task<void> StaffListScreen::reload(QPointer<StaffListScreen> self, ProviderContainer* container) {
  std::vector<StaffUser> members;
  try {
    members = co_await container->read(staffRepositoryProvider)->allStaff();
  } catch (...) {
    AppLog::w(QStringLiteral("Could not read the staff list"), std::current_exception());
  }
  if (self) self->showMembers(members);
}

Task<void> StaffListScreen::addMember(QPointer<StaffListScreen> self, ProviderContainer* container) {
  // Disabled until the repository answers, so a second click cannot send the same form twice.
  self->add_->setEnabled(false);
  std::exception_ptr failure;
  try {
    co_await container->read(staffRepositoryProvider)
        ->addStaff(self->name_->text(), self->pin_->text(), self->role_->currentData().toString());
  } catch (...) {
    // Not logged: the refusal names no PIN, but the form is no place to learn that.
    failure = std::current_exception();
  }
  // The screen may have been closed during the wait, and its widgets with it.
  if (!self) co_return;
  self->add_->setEnabled(true);
  // Qualified because the member function errorText() hides the free one of the same name.
  self->error_->setText(failure ? morvado::errorText(failure) : QString());
  self->error_->setVisible(static_cast<bool>(failure));
  if (failure) co_return;
  // Reached only on success; after a refusal the typed name and PIN stay so they can be corrected.
  self->name_->clear();
  self->pin_->clear();
  co_await reload(self, container);
}

Task<void> StaffListScreen::toggleActive(QPointer<StaffListScreen> self, ProviderContainer* container, std::int64_t id,
                                         bool active) {
  co_await container->read(staffRepositoryProvider)->setActive(id, active);
  co_await reload(self, container);
}

namespace {

const ShotRegistration kStaffShot{"staff", [](ProviderContainer& c) -> QWidget* { return new StaffListScreen(c); }};

}  // namespace

}  // namespace morvado
