/*
 * Reads the unconfirmed KOTs once in a detached coroutine and shows them together as one notice; a
 * failed read is only logged.
 */
#include "features/kitchen/presentation/unconfirmed_kots_review.h"

#include "core/logging/app_log.h"
#include "features/kitchen/data/table_service.h"
#include "features/kitchen/presentation/kot_notices.h"

#include <QObject>
#include <QPointer>

namespace morvado {

namespace {

Task<void> review(QPointer<QObject> owner, ProviderContainer* container) {
  std::vector<KotTicket> tickets;
  try {
    Task<std::vector<KotTicket>> reading = container->read(tableServiceProvider)->reviewUnconfirmedKots();
    tickets = co_await std::move(reading);
  } catch (...) {
    AppLog::w(QStringLiteral("Unconfirmed KOTs could not be read"), std::current_exception());
    co_return;
  }
  // The owner is checked after the wait because it may have been destroyed while the tickets were
  // read. An empty list shows nothing.
  if (!owner || tickets.empty()) co_return;
  const ShowKotNotice show = kotNoticesInAppBar();
  show(unconfirmedKotsNotice(container, tickets, show));
}

}  // namespace

void startUnconfirmedKotsReview(ProviderContainer& container, QObject* owner) {
  spawn(review(QPointer<QObject>(owner), &container));
}

}  // namespace morvado
