#include "features/billing/presentation/register_close_guard.h"

#include "core/services/window_close_requests.h"
#include "core/utils/subscription.h"
#include "features/billing/data/billing_controller.h"
#include "features/billing/presentation/close_with_cart_dialog.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace morvado {

namespace {

class RegisterCloseGuard : public QObject {
 public:
  RegisterCloseGuard(ProviderContainer& container, QWidget* owner)
      : QObject(owner), container_(container), owner_(owner), closing_(container.read(windowCloseRequestsProvider)) {
    cart_ = container.listen(
        billingControllerProvider, [this](const BillingState& cart) { follow(cart); }, /*fireImmediately=*/true);
    requests_ = closing_->onCloseRequested([this] { closeRequested(); });
  }

  ~RegisterCloseGuard() override {
    // Nobody is left to ask: the window closes as it always did.
    if (consulting_) spawn(closing_->consultBeforeClosing(false));
  }

 private:
  void follow(const BillingState& cart) {
    const bool hasLines = !cart.items.empty();
    if (hasLines == consulting_) return;
    consulting_ = hasLines;
    spawn(closing_->consultBeforeClosing(hasLines));
  }

  void closeRequested() {
    if (question_) return;
    const BillingState& cart = container_.read(billingControllerProvider);
    if (cart.items.empty()) {
      spawn(closing_->closeWindow());
      return;
    }
    question_ = new CloseWithCartDialog(static_cast<int>(cart.items.size()), owner_->window());
    question_->setAttribute(Qt::WA_DeleteOnClose);
    question_->setWindowModality(Qt::WindowModal);
    connect(question_, &QDialog::accepted, this, [this] { spawn(closing_->closeWindow()); });
    question_->show();
  }

  ProviderContainer& container_;
  QWidget* owner_;  // the parent: it outlives the guard
  std::shared_ptr<WindowCloseRequests> closing_;
  Subscription cart_;
  Subscription requests_;
  QPointer<CloseWithCartDialog> question_;
  bool consulting_ = false;
};

}  // namespace

void startRegisterCloseGuard(ProviderContainer& container, QWidget* owner) { new RegisterCloseGuard(container, owner); }

}  // namespace morvado
