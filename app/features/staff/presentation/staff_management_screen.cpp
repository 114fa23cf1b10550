/*
 * Shows the team with their pay and status, and lets a person with the right to manage add, edit,
 * switch off or delete members and turn PIN login on or off. State flows one way: refresh() reads
 * the providers, showMembers() rebuilds the rows and keeps the list in shown_ and the permission
 * in canManage_, and the menu code checks against those two. Actions write through the repository
 * or a provider and do not redraw the rows; the listeners set up in the constructor call refresh()
 * when a value changes.
 */
#include "features/staff/presentation/staff_management_screen.h"

#include "core/router/go_router_provider.h"
#include "core/l10n/currency_notifier.h"
#include "core/logging/error_text.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/card.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"
#include "features/staff/data/current_staff.h"
#include "features/staff/data/keep_admin_rule.h"
#include "features/staff/data/staff_access.h"
#include "features/staff/data/staff_repository.h"
#include "features/staff/data/staff_user_role.h"
#include "features/staff/presentation/staff_edit_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

namespace morvado {

namespace {

const QString kKeepAdminMessage = QStringLiteral(
    "PIN login is on — keep at least one active Owner or Admin with a PIN, or turn PIN login off first.");
const QColor kStaffRefusalColor(0xC6, 0x28, 0x28);
constexpr auto kStaffRefusalDuration = std::chrono::seconds(4);

// An absent designation or phone and a zero salary leave no gap, since the parts are collected
// first and joined after. The role is shown just for those who can log in; for others "No login"
// takes its place, whatever role is stored.
QString memberDetails(const StaffUser& member, const std::optional<StaffUser>& signedIn,
                      const CurrencyFormatter& money) {
  QStringList details;
  if (member.designation) details << *member.designation;
  details << (canLogin(member) ? labelOf(staffRoleOf(member)) : QStringLiteral("No login"));
  if (member.phone) details << *member.phone;
  if (member.salaryAmount > 0) details << money.format(member.salaryAmount) + suffixOf(salaryOf(member));
  if (!member.isActive) details << QStringLiteral("inactive");
  if (signedIn && signedIn->id == member.id) details << QStringLiteral("signed in");
  return details.join(QStringLiteral(" • "));
}

}  // namespace

StaffManagementScreen::StaffManagementScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
  setObjectName(QStringLiteral("staffManagementScreen"));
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

  const QColor primary = AppTheme::primaryOf(this);
  auto* bar = new QHBoxLayout;
  auto* title = new QLabel(QStringLiteral("Staff"), page);
  setTextStyle(title, TextStyle::titleLarge);
  bar->addWidget(title, 1);
  auto* attendance = new QPushButton(QStringLiteral("Attendance"), page);
  setButtonKind(attendance, ButtonKind::text);
  attendance->setIcon(materialIcon(QStringLiteral("event_available"), 20, IconStyle::outlined, primary));
  bar->addWidget(attendance);
  lock_ = new QPushButton(page);
  setButtonKind(lock_, ButtonKind::text);
  lock_->setIcon(materialIcon(QStringLiteral("lock"), 20, IconStyle::outlined, primary));
  bar->addWidget(lock_);
  add_ = new QPushButton(QStringLiteral("Add staff"), page);
  setButtonKind(add_, ButtonKind::filled);
  add_->setIcon(materialIcon(QStringLiteral("person_add"), 20, IconStyle::outlined,
                             AppTheme::themeFor(AppTheme::isDarkAt(this)).onPrimary));
  bar->addWidget(add_);
  column->addLayout(bar);

  auto* loginCard = new Card(page);
  auto* loginColumn = new QVBoxLayout(loginCard);
  loginColumn->setContentsMargins(16, 14, 16, 14);
  loginSwitch_ = new QCheckBox(QStringLiteral("Require staff PIN login"), loginCard);
  setTextStyle(loginSwitch_, TextStyle::titleMedium);
  loginColumn->addWidget(loginSwitch_);
  auto* explanation = new QLabel(QStringLiteral("Locks the app until a staff member enters their PIN. Each bill, "
                                                "expense and shift records who did it. Cashiers cannot void bills "
                                                "or close shifts."),
                                 loginCard);
  explanation->setWordWrap(true);
  setTextStyle(explanation, TextStyle::bodySmall);
  loginColumn->addWidget(explanation);
  column->addWidget(loginCard);

  status_ = new QLabel(page);
  status_->setWordWrap(true);
  status_->setAlignment(Qt::AlignCenter);
  column->addWidget(status_);
  auto* members = new Card(page);
  list_ = new QVBoxLayout(members);
  list_->setContentsMargins(8, 8, 8, 8);
  list_->setSpacing(2);
  column->addWidget(members);
  column->addStretch();

  connect(attendance, &QPushButton::clicked, this,
          [this] { container_.read(goRouterProvider)->push(QStringLiteral("/attendance")); });
  // Signing out comes with leaving the page, so the next person to sign in does not land on staff
  // management.
  connect(lock_, &QPushButton::clicked, this, [this] {
    signOutStaff(container_);
    container_.read(goRouterProvider)->pop();
  });
  connect(add_, &QPushButton::clicked, this, [this] { editMember(std::nullopt); });
  // clicked, not toggled: refresh() calls setChecked(), which would emit toggled and send the
  // provider's own value back through switchLogin().
  connect(loginSwitch_, &QCheckBox::clicked, this, [this](bool on) { switchLogin(on); });
  keepUntilDestroyed(this, container_.listen(staffLoginEnabledProvider, [this](bool) { refresh(); }));
  keepUntilDestroyed(this, container_.listen(currentStaffProvider,
                                             [this](const std::optional<StaffUser>&) { refresh(); }));
  keepUntilDestroyed(this, container_.listen(staffUsersProvider,
                                             [this](const AsyncValue<std::vector<StaffUser>>&) { refresh(); }));
  // Salaries are formatted into the rows, so a change of currency format needs a rebuild too.
  keepUntilDestroyed(this, container_.listen(currencyFormatterProvider, [this](const CurrencyFormatter&) { refresh(); }));
  refresh();
}

QStringList StaffManagementScreen::memberLines() const { return lines_; }

// Empty as well while the screen itself is not on show, because isVisible() takes the parents into
// account.
QString StaffManagementScreen::statusText() const { return status_->isVisible() ? status_->text() : QString(); }

void StaffManagementScreen::refresh() {
  const bool loginOn = container_.read(staffLoginEnabledProvider);
  const std::optional<StaffUser> signedIn = container_.read(currentStaffProvider);
  const bool canManage = staffCanManage(signedIn, loginOn);
  lock_->setVisible(loginOn && signedIn.has_value());
  if (signedIn) lock_->setText(QStringLiteral("Lock (%1)").arg(signedIn->name));
  add_->setVisible(canManage);
  loginSwitch_->setChecked(loginOn);
  loginSwitch_->setEnabled(canManage);
  const AsyncValue<std::vector<StaffUser>>& list = container_.read(staffUsersProvider);
  // Tested before loading, so an error stays readable during a new read if the value carries both.
  // The empty list passed on also clears shown_, so no menu entry can be chosen for a member who
  // is no longer displayed.
  if (list.hasError()) {
    status_->setText(QStringLiteral("Could not load staff: ") + errorText(list.error()));
    status_->show();
    showMembers({}, canManage);
    return;
  }
  if (list.isLoading() || !list.hasValue()) {
    status_->setText(QStringLiteral("Loading…"));
    status_->show();
    showMembers({}, canManage);
    return;
  }
  status_->setText(QStringLiteral("No staff yet. Add the owner first, then cashiers and other staff. Staff without a "
                                  "PIN can still be tracked in attendance."));
  // The text is set every time but shown just for a loaded, empty list; this also hides a loading
  // or error message from an earlier refresh.
  status_->setVisible(list.value()->empty());
  showMembers(*list.value(), canManage);
}

void StaffManagementScreen::showMembers(const std::vector<StaffUser>& members, bool canManage) {
  while (QLayoutItem* item = list_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  lines_.clear();
  // Both must be set before the rows are built, because menuEntries() below reads them and not the
  // arguments.
  shown_ = members;
  canManage_ = canManage;
  list_->parentWidget()->setVisible(!members.empty());
  const std::optional<StaffUser> signedIn = container_.read(currentStaffProvider);
  const CurrencyFormatter& money = container_.read(currencyFormatterProvider);
  for (const StaffUser& member : members) {
    auto* row = new QWidget(list_->parentWidget());
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(8, 6, 8, 6);
    // The first letter in upper case, "asha" giving "A"; a nameless member gets a question mark.
    // The radius of 18 is half the 36 of the fixed size, which makes the badge round.
    auto* badge = new QLabel(member.name.isEmpty() ? QStringLiteral("?") : member.name.left(1).toUpper(), row);
    badge->setFixedSize(36, 36);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("border-radius: 18px; background: %1;")
                             .arg(AppTheme::primaryTint(AppTheme::isDarkAt(this)).name(QColor::HexArgb)));
    line->addWidget(badge);
    auto* texts = new QVBoxLayout;
    auto* name = new QLabel(member.name, row);
    setTextStyle(name, TextStyle::titleSmall);
    // Copied after setTextStyle() so that the strike-out is added to the title's font instead of
    // replacing it.
    QFont struck = name->font();
    struck.setStrikeOut(!member.isActive);
    name->setFont(struck);
    texts->addWidget(name);
    const QString details = memberDetails(member, signedIn, money);
    auto* detailLine = new QLabel(details, row);
    detailLine->setWordWrap(true);
    setTextStyle(detailLine, TextStyle::bodySmall);
    texts->addWidget(detailLine);
    line->addLayout(texts, 1);
    lines_ << member.name + QStringLiteral(" — ") + details;
    if (canManage) {
      auto* menuButton = new QToolButton(row);
      menuButton->setAccessibleName(QStringLiteral("Staff actions"));
      menuButton->setIcon(materialIcon(QStringLiteral("more_vert"), 20, IconStyle::outlined, AppTheme::primaryOf(this)));
      menuButton->setPopupMode(QToolButton::InstantPopup);
      auto* menu = new QMenu(menuButton);
      for (const QString& entry : menuEntries(member.id)) {
        // The action keeps the id and the entry's text, not the row, and chooseMenuEntry() looks
        // the member up afresh.
        menu->addAction(entry, this, [this, id = member.id, entry] { chooseMenuEntry(id, entry); });
      }
      menuButton->setMenu(menu);
      line->addWidget(menuButton);
    }
    list_->addWidget(row);
  }
}

// The one place that decides which entries a member gets; it both fills the menu and vets a
// choice. Without permission or for an unknown id the answer is empty. With member 3 signed in and
// active, 3 gets Edit and Deactivate, while an inactive 5 gets Edit, Activate and Delete.
QStringList StaffManagementScreen::menuEntries(std::int64_t id) const {
  if (!canManage_) return {};
  const auto member = std::find_if(shown_.begin(), shown_.end(), [id](const StaffUser& row) { return row.id == id; });
  if (member == shown_.end()) return {};
  QStringList entries{QStringLiteral("Edit"),
                      member->isActive ? QStringLiteral("Deactivate") : QStringLiteral("Activate")};
  const std::optional<StaffUser> signedIn = container_.read(currentStaffProvider);
  if (!signedIn || signedIn->id != id) entries << QStringLiteral("Delete");
  return entries;
}

void StaffManagementScreen::chooseMenuEntry(std::int64_t id, const QString& entry) {
  // Vets the choice against the present list: Deactivate for a member already inactive is dropped,
  // since the menu would now say Activate. It also proves that the id is in shown_, so the result
  // of find_if below can be dereferenced.
  if (!menuEntries(id).contains(entry)) return;
  // A copy, as refresh() may replace shown_ while the action is under way.
  const StaffUser member = *std::find_if(shown_.begin(), shown_.end(), [id](const StaffUser& row) { return row.id == id; });
  if (entry == QStringLiteral("Edit")) return editMember(member);
  const bool loginOn = container_.read(staffLoginEnabledProvider);
  if (entry == QStringLiteral("Delete")) {
    // std::nullopt asks about the list with this member gone. The rule counts only while PIN login
    // is on; with it off, even the last admin goes on to the confirmation.
    if (loginOn && !keepsAdminLogin(shown_, member, std::nullopt)) {
      return showAppSnackBar(kKeepAdminMessage, kStaffRefusalColor, kStaffRefusalDuration);
    }
    spawn(deleteMember(QPointer(this), &container_, member));
    return;
  }
  toggleActive(member);
}

void StaffManagementScreen::toggleActive(const StaffUser& member) {
  // A trial copy, so the rule can compare the list as it is with the list after deactivation.
  StaffUser inactive = member;
  inactive.isActive = false;
  // Activating never takes an admin away, so the rule is asked only when PIN login is on and the
  // member is active now.
  const bool allowed = !container_.read(staffLoginEnabledProvider) || !member.isActive ||
                       keepsAdminLogin(shown_, member, inactive);
  if (!allowed) return showAppSnackBar(kKeepAdminMessage, kStaffRefusalColor, kStaffRefusalDuration);
  spawn(container_.read(staffRepositoryProvider)->update(member.id, {.isActive = !member.isActive}));
}

// std::nullopt opens the dialog for a new member. show() returns at once, so the dialog is left to
// delete itself on closing, and it does its own saving; nothing is handed back here.
void StaffManagementScreen::editMember(std::optional<StaffUser> member) {
  auto* dialog = new StaffEditDialog(container_, std::move(member), this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::WindowModal);
  dialog->show();
}

void StaffManagementScreen::switchLogin(bool on) {
  // The box has already flipped when clicked arrives. A refusal therefore sets it back by hand:
  // the provider has not changed, so no listener would do it.
  if (on && !hasAdminLogin(staffListOrEmpty(container_.read(staffUsersProvider)))) {
    loginSwitch_->setChecked(false);
    return showAppSnackBar(QStringLiteral("Add at least one Owner or Admin with a PIN before turning on PIN login."),
                           kStaffRefusalColor, kStaffRefusalDuration);
  }
  spawn(container_.notifier(staffLoginEnabledProvider)->set(on));
  // Turning login off also ends the current sign-in, so turning it on later does not bring the old
  // one back.
  if (!on) signOutStaff(container_);
}

// member is taken by value because the coroutine outlasts the caller's variable while the question
// is open.
Task<void> StaffManagementScreen::deleteMember(QPointer<StaffManagementScreen> self, ProviderContainer* container,
                                               StaffUser member) {
  const bool confirmed = co_await askToConfirm(
      self, {.objectName = QStringLiteral("deleteStaffDialog"),
             .title = QStringLiteral("Delete %1?").arg(member.name),
             .text = QStringLiteral("Their attendance history is deleted too. Bills keep the name they were billed "
                                    "under. To keep history, deactivate instead."),
             .confirm = QStringLiteral("Delete")});
  if (!confirmed) co_return;
  // Uses the container and the copied member but not self, so once confirmed the deletion goes
  // through even if the screen has closed meanwhile.
  co_await container->read(staffRepositoryProvider)->remove(member.id);
}

namespace {

// The owner with a PIN and a helper on a daily wage, stored before the screen is drawn.
Task<void> seedStaffShot(ProviderContainer* container) {
  const std::shared_ptr<StaffRepository> staff = container->read(staffRepositoryProvider);
  co_await staff->add({.name = QStringLiteral("Asha Verma"),
                       .pin = QStringLiteral("4821"),
                       .role = StaffUserRole::owner,
                       .phone = QStringLiteral("98450 12345"),
                       .designation = QStringLiteral("Owner")});
  // Given no PIN, and paid 60000 paise, that is 600 rupees, a day.
  co_await staff->add({.name = QStringLiteral("Ravi Kumar"),
                       .role = StaffUserRole::cashier,
                       .designation = QStringLiteral("Helper"),
                       .salaryType = SalaryType::daily,
                       .salaryAmount = Money::fromPaise(60000)});
}

const ShotRegistration kStaffShot{"staff", [](ProviderContainer& c, const ShotOptions&) {
                                    ProviderContainer* container = &c;
                                    // The screen is built before the seeding step can run, so it
                                    // starts without these rows and picks them up through its
                                    // staffUsersProvider listener.
                                    return ShotSubject{new StaffManagementScreen(c),
                                                       [container] { return seedStaffShot(container); }};
                                  }};

// A read behind the screen's own first read of the list: once it is answered, so is the screen's.
Task<void> readStaffList(ProviderContainer* container) { co_await container->read(staffRepositoryProvider)->allStaff(); }

// No member yet.
const ShotRegistration kStaffEmptyShot{"staff-empty", [](ProviderContainer& c, const ShotOptions&) {
                                         ProviderContainer* container = &c;
                                         return ShotSubject{new StaffManagementScreen(c),
                                                            [container] { return readStaffList(container); }};
                                       }};

}  // namespace

}  // namespace morvado
