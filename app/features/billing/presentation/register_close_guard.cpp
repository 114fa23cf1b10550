/*
 * Keeps the window's close handling in step with the cart and the billed table. Each change of
 * either runs follow(), which tells the window whether to consult the register before closing; a
 * close request then stores a table's order, closes at once or asks. The subscriptions are members
 * of the guard, which is a child of its owner widget and so is destroyed with it.
 */
#include "features/billing/presentation/register_close_guard.h"

#include "core/logging/app_log.h"
#include "core/services/window_close_requests.h"
#include "core/utils/subscription.h"
#include "features/billing/data/billing_controller.h"
#include "features/billing/data/register_table_hook.h"
#include "features/billing/presentation/close_with_cart_dialog.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace morvado {

namespace {

// What the last second rang up goes into the table's order before the window goes.
Task<void> storeTableAndClose(Task<void> storing, std::shared_ptr<WindowCloseRequests> closing) {
  // A failed store is logged and goes no further, so it cannot keep the window from closing.
  try {
    co_await std::move(storing);
  } catch (...) {
    AppLog::w(QStringLiteral("The table's order could not be stored before closing"), std::current_exception());
  }
  co_await closing->closeWindow();
}

class RegisterCloseGuard : public QObject {
 public:
  RegisterCloseGuard(ProviderContainer& container, QWidget* owner)
      : QObject(owner), container_(container), owner_(owner), closing_(container.read(windowCloseRequestsProvider)) {
    // Firing at once runs follow() during construction, so a cart that already has lines is taken
    // into account without waiting for its next change.
    cart_ = container.listen(
        billingControllerProvider, [this](const BillingState&) { follow(); }, /*fireImmediately=*/true);
    table_ = container.read(registerTableHookProvider).onSelectedTableIdChanged([this](const std::optional<QString>&) {
      follow();
    });
    requests_ = closing_->onCloseRequested([this] { closeRequested(); });
  }

  ~RegisterCloseGuard() override {
    // Nobody is left to ask: the window closes as it always did.
    if (consulting_) spawn(closing_->consultBeforeClosing(false));
  }

 private:
  // A table is asked about too: even emptied, its order is written once more.
  void follow() {
    const bool ask = !container_.read(billingControllerProvider).items.empty() ||
                     container_.read(registerTableHookProvider).billedTableId().has_value();
    // The cart reports every change, but the window is told only when the answer flips: going from
    // one line to two sends nothing, going from one to none may.
    if (ask == consulting_) return;
    consulting_ = ask;
    spawn(closing_->consultBeforeClosing(ask));
  }

  void closeRequested() {
    // A second request while the question is open is dropped. The pointer is a QPointer and the
    // dialog deletes itself on closing, so it turns null again and a later request can ask anew.
    if (question_) return;
    const BillingState& cart = container_.read(billingControllerProvider);
    const RegisterTableHook& tables = container_.read(registerTableHookProvider);
    // The table is checked before the empty cart, so a table whose lines were all removed still
    // has its order written.
    if (tables.billedTableId()) {
      spawn(storeTableAndClose(tables.storeTableOrder(), closing_));
      return;
    }
    if (cart.items.empty()) {
      spawn(closing_->closeWindow());
      return;
    }
    question_ = new CloseWithCartDialog(static_cast<int>(cart.items.size()), owner_->window());
    question_->setAttribute(Qt::WA_DeleteOnClose);
    question_->setWindowModality(Qt::WindowModal);
    // Only accepting closes the window; dismissing the question leaves the window and the cart as
    // they are.
    connect(question_, &QDialog::accepted, this, [this] { spawn(closing_->closeWindow()); });
    question_->show();
  }

  ProviderContainer& container_;
  QWidget* owner_;  // the parent: it outlives the guard
  std::shared_ptr<WindowCloseRequests> closing_;
  Subscription cart_;
  Subscription table_;
  Subscription requests_;
  QPointer<CloseWithCartDialog> question_;
  bool consulting_ = false;
};

}  // namespace

void startRegisterCloseGuard(ProviderContainer& container, QWidget* owner) { new RegisterCloseGuard(container, owner); }

}  // namespace morvado
