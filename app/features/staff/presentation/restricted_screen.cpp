/*
 * Builds a centred page that says what was refused and to whom, with buttons that lead away from
 * it. The title is fixed when the screen is built, while the hint follows the member signed in.
 * The page is left by a button or by itself: when canManageProvider reports true, its listener
 * sends the router to the path that was refused. Where the buttons lead is looked up at the click,
 * not when the screen is built.
 */
#include "features/staff/presentation/restricted_screen.h"

#include "core/router/go_router_provider.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"
#include "features/staff/data/admin_routes.h"
#include "features/staff/data/current_staff.h"
#include "features/staff/data/staff_access.h"
#include "features/staff/data/staff_user_role.h"
#include "features/staff/presentation/restricted_screen_exits.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace morvado {

namespace {

constexpr int kRestrictedMaxWidth = 420;

}  // namespace

// blockedPath is copied into the field, not moved, because the title below still reads the
// parameter.
RestrictedScreen::RestrictedScreen(ProviderContainer& container, QString blockedPath, QWidget* parent)
    : QWidget(parent), container_(container), blockedPath_(blockedPath) {
  setObjectName(QStringLiteral("restrictedScreen"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  // The page grows with the viewport, so the panel sits in the middle of a large window and
  // scrolls in a small one.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  outer->addWidget(scroll);
  auto* page = new QWidget(scroll);
  scroll->setWidget(page);
  auto* centring = new QHBoxLayout(page);
  centring->setContentsMargins(24, 24, 24, 24);
  auto* panel = new QWidget(page);
  panel->setMaximumWidth(kRestrictedMaxWidth);
  centring->addWidget(panel, 1, Qt::AlignCenter);
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);

  auto* icon = new MaterialIcon(QStringLiteral("admin_panel_settings"), 56, IconStyle::outlined, panel);
  icon->setAlignment(Qt::AlignCenter);
  column->addWidget(icon, 0, Qt::AlignHCenter);
  // A path without a label of its own gives "This screen needs an Owner or Admin".
  title_ = new QLabel(adminRouteLabel(blockedPath).value_or(QStringLiteral("This screen")) +
                          QStringLiteral(" needs an Owner or Admin"),
                      panel);
  setTextStyle(title_, TextStyle::titleLarge);
  title_->setAlignment(Qt::AlignCenter);
  title_->setWordWrap(true);
  column->addWidget(title_);
  hint_ = new QLabel(panel);
  setTextStyle(hint_, TextStyle::bodyMedium);
  hint_->setAlignment(Qt::AlignCenter);
  hint_->setWordWrap(true);
  column->addWidget(hint_);
  column->addSpacing(8);

  const QColor primary = AppTheme::primaryOf(this);
  lock_ = new QPushButton(QStringLiteral("Lock / switch user"), panel);
  setButtonKind(lock_, ButtonKind::filled);
  lock_->setIcon(materialIcon(QStringLiteral("lock"), 20, IconStyle::outlined,
                              AppTheme::themeFor(AppTheme::isDarkAt(this)).onPrimary));
  column->addWidget(lock_);
  billing_ = new QPushButton(QStringLiteral("Back to billing"), panel);
  setButtonKind(billing_, ButtonKind::outlined);
  billing_->setIcon(materialIcon(QStringLiteral("point_of_sale"), 20, IconStyle::outlined, primary));
  column->addWidget(billing_);
  printer_ = new QPushButton(QStringLiteral("Printer settings"), panel);
  setButtonKind(printer_, ButtonKind::text);
  printer_->setIcon(materialIcon(QStringLiteral("print"), 20, IconStyle::outlined, primary));
  column->addWidget(printer_, 0, Qt::AlignHCenter);

  connect(lock_, &QPushButton::clicked, this, [this] {
    // Sign-out comes before the navigation, so that the register page opens with the refused
    // member already gone.
    signOutStaff(container_);
    container_.read(goRouterProvider)->go(container_.read(restrictedScreenExitsProvider).billing);
  });
  connect(billing_, &QPushButton::clicked, this,
          [this] { container_.read(goRouterProvider)->go(container_.read(restrictedScreenExitsProvider).billing); });
  connect(printer_, &QPushButton::clicked, this, [this] {
    container_.read(goRouterProvider)->push(container_.read(restrictedScreenExitsProvider).printerSettings);
  });
  // A change of the member signed in touches only the hint, so refresh writes nothing else.
  keepUntilDestroyed(this, container_.listen(currentStaffProvider,
                                             [this](const std::optional<StaffUser>&) { refresh(); }));
  // A sign-in of someone who may open the refused page leads there.
  keepUntilDestroyed(this, container_.listen(canManageProvider, [this](bool canManage) {
                       // Text that does not start with a slash is not handed to the router as a
                       // path; the screen then stays where it is.
                       if (canManage && blockedPath_.startsWith(QLatin1Char('/'))) {
                         container_.read(goRouterProvider)->go(blockedPath_);
                       }
                     }));
  refresh();
}

QString RestrictedScreen::titleText() const { return title_->text(); }

QString RestrictedScreen::hintText() const { return hint_->text(); }

void RestrictedScreen::refresh() {
  const std::optional<StaffUser> member = container_.read(currentStaffProvider);
  if (!member) {
    hint_->setText(QStringLiteral("Sign in with an admin PIN to continue."));
    return;
  }
  // Both values go in by one arg call, which fills the places in a single pass: a name that itself
  // holds "%2" is shown as it is, where chained calls would put the role into it.
  hint_->setText(
      QStringLiteral("You are signed in as %1 (%2). Lock the register and sign in with an admin PIN to open it.")
          .arg(member->name, labelOf(staffRoleOf(*member))));
}

namespace {

// Registered during static initialisation. The factory gives the screen no parent, so whoever
// calls it has to own the widget.
const ShotRegistration kRestrictedShot{"restricted", [](ProviderContainer& c) -> QWidget* {
                                         return new RestrictedScreen(c, QStringLiteral("/items"));
                                       }};

}  // namespace

}  // namespace morvado
