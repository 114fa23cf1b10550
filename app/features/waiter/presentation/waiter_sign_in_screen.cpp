/*
 * Builds the waiter's sign-in form and runs its two requests to the register. The constructor ends
 * in check(), which asks whether a PIN is needed; until the answer is in requiresPin_, the form
 * stays hidden and signIn() does nothing. What is visible follows from requiresPin_, error_text_
 * and busy_ through showState(), so code that changes one of them must call it afterwards. The
 * requests are static coroutines that hold a QPointer to the screen and share the client, so the
 * screen may be deleted while one waits.
 */
#include "features/waiter/presentation/waiter_sign_in_screen.h"

#include "core/providers/core_providers.h"
#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"
#include "features/waiter/presentation/waiter_exit_confirmation.h"
#include "features/waiter/presentation/waiter_phone_bar.h"
#include "features/waiter/presentation/waiter_phone_colors.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

namespace morvado {

WaiterSignInScreen::WaiterSignInScreen(ProviderContainer& container, WaiterConnection connection,
                                       OnSignedIn onSignedIn, std::function<void()> onUnpair, QWidget* parent)
    : QWidget(parent),
      client_(std::make_shared<WaiterClient>(connection, container.read(clockProvider))),
      onSignedIn_(std::move(onSignedIn)),
      onUnpair_(std::move(onUnpair)) {
  setObjectName(QStringLiteral("waiterSignInScreen"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  bar_ = new WaiterPhoneBar(connection.shop, this);
  bar_->addMenuEntry(QStringLiteral("Connect to another register"), [this] { onUnpair_(); });
  // Read now and captured by value below, because the screen keeps no reference to the container.
  auto preferences = container.read(preferencesProvider);
  bar_->addMenuEntry(QStringLiteral("Use as full register"),
                     [this, preferences] { spawn(confirmExitWaiterMode(this, preferences)); });
  outer->addWidget(bar_);

  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* body = new QWidget(scroll);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(24, 32, 24, 24);
  column->setSpacing(12);
  column->addWidget(new MaterialIcon(QStringLiteral("room_service"), 56, IconStyle::outlined, body), 0,
                    Qt::AlignHCenter);
  auto* heading = new QLabel(QStringLiteral("Sign in to take orders"), body);
  setTextStyle(heading, TextStyle::headlineSmall);
  heading->setAlignment(Qt::AlignCenter);
  heading->setWordWrap(true);
  column->addWidget(heading);
  loading_ = new CircularProgressIndicator(32, 3, body);
  column->addWidget(loading_, 0, Qt::AlignHCenter);
  fieldLabel_ = new QLabel(body);
  setInputLabel(fieldLabel_);
  field_ = new QLineEdit(body);
  field_->setObjectName(QStringLiteral("waiterSignInField"));
  column->addWidget(fieldLabel_);
  column->addWidget(field_);
  signIn_ = new QPushButton(QStringLiteral("Sign in"), body);
  signIn_->setObjectName(QStringLiteral("waiterSignIn"));
  signIn_->setFixedHeight(48);
  setButtonKind(signIn_, ButtonKind::filled);
  column->addWidget(signIn_);
  error_ = new QLabel(body);
  error_->setObjectName(QStringLiteral("waiterSignInError"));
  error_->setAlignment(Qt::AlignCenter);
  error_->setWordWrap(true);
  QPalette red = error_->palette();
  red.setColor(QPalette::WindowText, kWaiterRed);
  error_->setPalette(red);
  column->addWidget(error_);
  tryAgain_ = new QPushButton(QStringLiteral("Try again"), body);
  tryAgain_->setObjectName(QStringLiteral("waiterTryAgain"));
  setButtonKind(tryAgain_, ButtonKind::text);
  column->addWidget(tryAgain_, 0, Qt::AlignHCenter);
  column->addStretch(1);
  scroll->setWidget(body);
  outer->addWidget(scroll, 1);

  connect(signIn_, &QPushButton::clicked, this, &WaiterSignInScreen::signIn);
  connect(field_, &QLineEdit::returnPressed, this, &WaiterSignInScreen::signIn);
  connect(tryAgain_, &QPushButton::clicked, this, &WaiterSignInScreen::check);
  // Must come last: showState() inside it touches the spinner, field, buttons and error label
  // built above.
  check();
}

void WaiterSignInScreen::check() {
  error_text_.reset();
  showState();
  spawn(runCheck(this, client_));
}

// Works on its own parameters instead of `this`, and tests self after the wait, in the error path
// too. A failure leaves requiresPin_ as it was, so a form that was already showing stays.
Task<void> WaiterSignInScreen::runCheck(QPointer<WaiterSignInScreen> self, std::shared_ptr<WaiterClient> client) {
  try {
    const bool pin = co_await client->requiresPin();
    if (!self) co_return;
    // "Try again" also shows after a failed sign-in, when requiresPin_ is already known. A
    // repeated answer then leaves the focus where it is.
    const bool firstAnswer = !self->requiresPin_;
    self->requiresPin_ = pin;
    self->showState();
    if (firstAnswer) self->field_->setFocus();
  } catch (const WaiterApiException& error) {
    if (!self) co_return;
    self->error_text_ = error.message();
    self->showState();
  }
}

// A failed first check shows just the error and "Try again", with no spinner or field. A failed
// sign-in keeps requiresPin_, so the error appears below a form that can be used again at once.
void WaiterSignInScreen::showState() {
  const bool known = requiresPin_.has_value();
  loading_->setVisible(!known && !error_text_);
  fieldLabel_->setVisible(known);
  field_->setVisible(known);
  signIn_->setVisible(known);
  signIn_->setEnabled(!busy_);
  error_->setText(error_text_.value_or(QString()));
  error_->setVisible(error_text_.has_value());
  tryAgain_->setVisible(error_text_.has_value());
  if (!known) return;
  const bool pin = *requiresPin_;
  fieldLabel_->setText(pin ? QStringLiteral("Your staff PIN") : QStringLiteral("Your name"));
  field_->setEchoMode(pin ? QLineEdit::Password : QLineEdit::Normal);
  // The pattern also matches an empty field, so Return still reaches signIn(), which turns empty
  // text away.
  field_->setValidator(pin ? new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field_)
                           : nullptr);
  field_->setInputMethodHints(pin ? Qt::ImhDigitsOnly | Qt::ImhSensitiveData : Qt::ImhNoPredictiveText);
}

void WaiterSignInScreen::signIn() {
  // Return in the field gets here even while the button is disabled, so busy_ has to be tested as
  // well.
  if (busy_ || !requiresPin_) return;
  // A name of spaces alone becomes empty here and is not sent.
  const QString text = field_->text().trimmed();
  if (text.isEmpty()) return;
  busy_ = true;
  error_text_.reset();
  showState();
  spawn(runSignIn(this, client_, text, *requiresPin_, onSignedIn_, onUnpair_));
}

// The callbacks are passed by value, so they can run even if the screen is gone by then. busy_
// stays set until onSignedIn has finished too, not just the login.
Task<void> WaiterSignInScreen::runSignIn(QPointer<WaiterSignInScreen> self, std::shared_ptr<WaiterClient> client,
                                         QString text, bool pin, OnSignedIn onSignedIn,
                                         std::function<void()> onUnpair) {
  try {
    QString waiter;
    if (pin) {
      // One of the two arguments is set in each call: the name goes first, the PIN second.
      waiter = co_await client->login(std::nullopt, text);
    } else {
      waiter = co_await client->login(text, std::nullopt);
    }
    co_await onSignedIn(waiter);
  } catch (const WaiterApiException& error) {
    // Status 401 leads to onUnpair() instead of a message; other errors are shown, if the screen
    // still exists.
    if (error.status() == 401) {
      onUnpair();
    } else if (self) {
      self->error_text_ = error.message();
    }
  }
  // Tested again because the screen may have been deleted during the waits or by a callback.
  if (self) {
    self->busy_ = false;
    self->showState();
  }
}

namespace {

const ShotRegistration kWaiterSignInShot{"waiter-sign-in", [](ProviderContainer& container) -> QWidget* {
  WaiterConnection connection{.host = QStringLiteral("127.0.0.1"), .port = 9, .token = QStringLiteral("shot"),
                              .shop = QStringLiteral("Anna's Café")};
  // Both callbacks are given although they do nothing: the screen calls them without testing for
  // an empty function.
  return new WaiterSignInScreen(container, connection, [](QString) -> Task<void> { co_return; }, [] {});
}};

}  // namespace

}  // namespace morvado
