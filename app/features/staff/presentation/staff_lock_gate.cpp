/*
 * Decides from the settings, the signed-in member and the staff list whether the app is usable,
 * and swaps covers to match. wanted() works out the state without changing anything; refresh()
 * compares it with what is shown, replaces the cover, enables or disables the child and moves the
 * focus. The constructor calls refresh() once, which puts up the blank cover, and afterwards it
 * runs from three provider listeners and from awaitSettings().
 */
#include "features/staff/presentation/staff_lock_gate.h"

#include "core/providers/core_providers.h"
#include "core/widgets/app_theme.h"
#include "features/staff/data/current_staff.h"
#include "features/staff/data/staff_repository.h"
#include "features/staff/data/staff_settings.h"
#include "features/staff/data/staff_user_role.h"
#include "features/staff/presentation/staff_pin_pad.h"

#include <QApplication>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace morvado {

namespace {

// Stands over the app while the login switch is still being read.
class BlankLockCover : public QWidget {
 public:
  explicit BlankLockCover(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override { event->accept(); }
};

}  // namespace

StaffLockGate::StaffLockGate(ProviderContainer& container, QWidget* child, QWidget* parent)
    : QWidget(parent), container_(container), child_(child) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(child);
  keepUntilDestroyed(this, container_.listen(staffLoginEnabledProvider, [this](bool) { refresh(); }));
  keepUntilDestroyed(this, container_.listen(currentStaffProvider,
                                             [this](const std::optional<StaffUser>&) { refresh(); }));
  keepUntilDestroyed(this, container_.listen(staffUsersProvider, [this](const AsyncValue<std::vector<StaffUser>>& list) {
                       // A list still loading is not passed on even if it holds a value.
                       // followStaffRows() comes before refresh() so that wanted() sees any change
                       // it makes to the signed-in member.
                       if (list.hasValue() && !list.isLoading()) followStaffRows(container_, *list.value());
                       refresh();
                     }));
  refresh();
  spawn(awaitSettings(QPointer(this), &container_));
}

Task<void> StaffLockGate::awaitSettings(QPointer<StaffLockGate> self, ProviderContainer* container) {
  const std::shared_ptr<Preferences> preferences = container->read(preferencesProvider);
  try {
    co_await preferences->load();
  } catch (...) {
    // An unreadable store leaves every switch at its default: staff login off.
  }
  if (!self) co_return;
  self->settingsRead_ = true;
  self->refresh();
}

// The cast holds because refresh() sets shown_ and cover_ together.
StaffPinPad* StaffLockGate::pad() const { return shown_ == Lock::pad ? static_cast<StaffPinPad*>(cover_) : nullptr; }

StaffLockGate::Lock StaffLockGate::wanted() const {
  if (!settingsRead_) return Lock::blank;
  if (!container_.read(staffLoginEnabledProvider)) return Lock::open;
  if (container_.read(currentStaffProvider)) return Lock::open;
  const AsyncValue<std::vector<StaffUser>>& list = container_.read(staffUsersProvider);
  if (list.isLoading() || list.hasError() || !list.hasValue()) return Lock::pad;
  const std::vector<StaffUser>& members = *list.value();
  // Both conditions must hold for the same person: with one active member who cannot log in and
  // one inactive member who can, the result is open, since no one could get past the pad.
  const bool someoneCanLogIn = std::any_of(members.begin(), members.end(), [](const StaffUser& member) {
    return member.isActive && canLogin(member);
  });
  return someoneCanLogIn ? Lock::pad : Lock::open;
}

void StaffLockGate::refresh() {
  const Lock lock = wanted();
  // Nothing is rebuilt while the state is unchanged, so a provider update does not throw away a
  // pad somebody is typing on.
  if (lock == shown_ && (lock == Lock::open) == (cover_ == nullptr)) return;
  // Noted before the child is disabled, which takes the focus away. With a cover already up, as
  // when blank gives way to the pad, the earlier note is kept.
  if (!cover_ && child_->isAncestorOf(QApplication::focusWidget())) focusBeforeLock_ = QApplication::focusWidget();
  delete cover_;
  cover_ = nullptr;
  shown_ = lock;
  child_->setEnabled(lock == Lock::open);
  if (lock == Lock::open) {
    // Back where the person was, not in whichever field comes next.
    if (focusBeforeLock_) {
      focusBeforeLock_->setFocus(Qt::OtherFocusReason);
    } else {
      child_->setFocus(Qt::OtherFocusReason);
    }
    focusBeforeLock_.clear();
    return;
  }
  cover_ = lock == Lock::pad ? static_cast<QWidget*>(new StaffPinPad(container_, this)) : new BlankLockCover(this);
  cover_->setGeometry(rect());
  cover_->show();
  cover_->raise();
  cover_->setFocus(Qt::OtherFocusReason);
}

void StaffLockGate::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The cover is not in the layout, so it has to be sized by hand.
  if (cover_) cover_->setGeometry(rect());
}

}  // namespace morvado
