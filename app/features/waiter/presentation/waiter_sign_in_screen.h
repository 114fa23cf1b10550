// Signs a waiter in on the phone: the staff PIN when the register asks for
// one, else the waiter's name. Orders are recorded under the name the
// register answers. One sign-in request at a time.
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/task.h"
#include "features/waiter/data/waiter_client.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace morvado {

class CircularProgressIndicator;
class WaiterPhoneBar;

class WaiterSignInScreen : public QWidget {
  Q_OBJECT

 public:
  using OnSignedIn = std::function<Task<void>(QString)>;

  WaiterSignInScreen(ProviderContainer& container, WaiterConnection connection, OnSignedIn onSignedIn,
                     std::function<void()> onUnpair, QWidget* parent = nullptr);

  QLineEdit* field() const { return field_; }
  QLabel* fieldLabel() const { return fieldLabel_; }
  QPushButton* signInButton() const { return signIn_; }
  QPushButton* tryAgainButton() const { return tryAgain_; }
  QLabel* errorLabel() const { return error_; }
  WaiterPhoneBar* bar() const { return bar_; }
  bool busy() const { return busy_; }

 private:
  static Task<void> runCheck(QPointer<WaiterSignInScreen> self, std::shared_ptr<WaiterClient> client);
  static Task<void> runSignIn(QPointer<WaiterSignInScreen> self, std::shared_ptr<WaiterClient> client, QString text,
                              bool pin, OnSignedIn onSignedIn, std::function<void()> onUnpair);
  void check();
  void signIn();
  void showState();

  std::shared_ptr<WaiterClient> client_;
  OnSignedIn onSignedIn_;
  std::function<void()> onUnpair_;
  std::optional<bool> requiresPin_;
  std::optional<QString> error_text_;
  bool busy_ = false;
  WaiterPhoneBar* bar_;
  CircularProgressIndicator* loading_;
  QLabel* fieldLabel_;
  QLineEdit* field_;
  QPushButton* signIn_;
  QLabel* error_;
  QPushButton* tryAgain_;
};

}  // namespace morvado
