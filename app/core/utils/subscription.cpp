/*
 * Parks a subscription in a QObject child of the owner, so Qt's deletion of children runs the
 * Subscription destructor and with it the cancel.
 */
#include "core/utils/subscription.h"

#include <QObject>

namespace morvado {

namespace {

class SubscriptionHolder : public QObject {
 public:
  SubscriptionHolder(QObject* owner, Subscription subscription)
      : QObject(owner), subscription_(std::move(subscription)) {}

 private:
  Subscription subscription_;
};

}  // namespace

void keepUntilDestroyed(QObject* owner, Subscription subscription) {
  new SubscriptionHolder(owner, std::move(subscription));
}

}  // namespace morvado
