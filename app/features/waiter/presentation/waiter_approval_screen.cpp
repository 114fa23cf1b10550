/*
 * Asks the register whether this phone is allowed, once at the start and then at each tick of a
 * timer, until the answer is final. Each poll runs check() as a coroutine, and its answer leads to
 * one of three ends: approval calls onApproved_, a 401 calls onUnpair_, and anything else goes to
 * showWaiting() and leaves the timer running. done_ marks a final answer, after which late replies
 * are ignored.
 */
#include "features/waiter/presentation/waiter_approval_screen.h"

#include "core/providers/core_providers.h"
#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"
#include "features/waiter/presentation/waiter_phone_bar.h"
#include "features/waiter/presentation/waiter_phone_colors.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace morvado {

WaiterApprovalScreen::WaiterApprovalScreen(ProviderContainer& container, WaiterConnection connection,
                                           std::function<void()> onApproved, std::function<void()> onUnpair,
                                           QWidget* parent)
    : QWidget(parent),
      client_(std::make_shared<WaiterClient>(connection, container.read(clockProvider))),
      onApproved_(std::move(onApproved)),
      onUnpair_(std::move(onUnpair)) {
  setObjectName(QStringLiteral("waiterApprovalScreen"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  bar_ = new WaiterPhoneBar(connection.shop, this);
  bar_->addTextButton(QStringLiteral("Cancel"), [this] { onUnpair_(); })->setObjectName(QStringLiteral("waiterCancel"));
  outer->addWidget(bar_);
  auto* column = new QVBoxLayout;
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(12);
  column->addStretch(1);
  checking_ = new CircularProgressIndicator(36, 4, this);
  hourglass_ = new MaterialIcon(QStringLiteral("hourglass_top"), 48, IconStyle::outlined, this);
  hourglass_->hide();
  column->addWidget(checking_, 0, Qt::AlignHCenter);
  column->addWidget(hourglass_, 0, Qt::AlignHCenter);
  auto* heading = new QLabel(QStringLiteral("Waiting for approval"), this);
  setTextStyle(heading, TextStyle::headlineSmall);
  heading->setAlignment(Qt::AlignCenter);
  heading->setWordWrap(true);
  column->addWidget(heading);
  auto* text = new QLabel(QStringLiteral("Ask the counter to tap Allow on the register. This screen continues by itself."),
                          this);
  text->setAlignment(Qt::AlignCenter);
  text->setWordWrap(true);
  column->addWidget(text);
  error_ = new QLabel(this);
  error_->setObjectName(QStringLiteral("waiterApprovalError"));
  error_->setAlignment(Qt::AlignCenter);
  error_->setWordWrap(true);
  QPalette red = error_->palette();
  red.setColor(QPalette::WindowText, kWaiterRed);
  error_->setPalette(red);
  error_->hide();
  column->addWidget(error_);
  column->addStretch(2);
  outer->addLayout(column, 1);

  // The first check goes out at once; with the timer alone an already approved phone would sit
  // here for a full interval.
  poll();
  timer_ = container.read(clockProvider)->periodic(kPollInterval, [this] { poll(); });
}

// The coroutine gets its own share of the client, so a request under way keeps it alive when the
// screen is deleted.
void WaiterApprovalScreen::poll() { spawn(check(this, client_)); }

Task<void> WaiterApprovalScreen::check(QPointer<WaiterApprovalScreen> self, std::shared_ptr<WaiterClient> client) {
  try {
    const bool approved = co_await client->isApproved();
    // A reply slower than the interval lets two checks overlap. done_ lets only the first final
    // answer act, so a callback does not run twice.
    if (!self || self->done_) co_return;
    if (approved) {
      // Both are set before the callback, which may replace this screen; nothing here touches the
      // screen after it.
      self->done_ = true;
      self->timer_ = {};
      self->onApproved_();
      co_return;
    }
    self->showWaiting(std::nullopt);
  } catch (const WaiterApiException& error) {
    if (!self || self->done_) co_return;
    // The token is no longer accepted, so asking again is useless. Other failures, such as a
    // register that is off, only show their message and the next poll tries again.
    if (error.status() == 401) {
      self->done_ = true;
      self->timer_ = {};
      self->onUnpair_();
      co_return;
    }
    self->showWaiting(error.message());
  }
}

// Any answer that is not final ends the first spinner for good. No error clears the message of an
// earlier failed poll.
void WaiterApprovalScreen::showWaiting(const std::optional<QString>& error) {
  firstCheck_ = false;
  checking_->hide();
  hourglass_->show();
  error_->setText(error.value_or(QString()));
  error_->setVisible(error.has_value());
}

namespace {

// Looks every 50 ms and ends as well when the screen is deleted, so the wait cannot outlive it.
Task<void> waitForFirstApprovalCheck(QPointer<WaiterApprovalScreen> screen, std::shared_ptr<Clock> clock) {
  while (screen && screen->firstCheckRunning()) co_await clock->delay(std::chrono::milliseconds(50));
}

const ShotRegistration kWaiterPendingShot{
    "waiter-pending", [](ProviderContainer& container, const ShotOptions&) {
      // Nothing listens on this port: the first poll fails as with a register that is off.
      WaiterConnection connection{.host = QStringLiteral("127.0.0.1"), .port = 9, .token = QStringLiteral("shot"),
                                  .shop = QStringLiteral("Anna's Café")};
      auto* screen = new WaiterApprovalScreen(container, connection, [] {}, [] {});
      // The shot comes with its own wait: the picture should show the hourglass and the error, not
      // the spinner of the first check.
      return ShotSubject{screen, [screen = QPointer(screen), clock = container.read(clockProvider)] {
                           return waitForFirstApprovalCheck(screen, clock);
                         }};
    }};

}  // namespace

}  // namespace morvado
