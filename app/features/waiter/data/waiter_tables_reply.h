// WaiterTablesReply: the body of the reply to GET /api/tables, made once per
// change of what it shows and handed as it is to every phone that asks in
// between: phones poll the table list all day, and the list changes a few times
// an hour. It is dropped at each change of the dining tables, of the held table
// orders and their KOTs, and, while the register bills a table, of its cart. A
// body being made when a change comes goes to the requests that came before the
// change and is kept for none after it.
//
//   if (const QByteArray* body = tablesReply->kept()) return *body;   // nothing changed: no read at all
//   const QByteArray body = co_await tablesReply->current();
#pragma once

#include "core/providers/provider.h"
#include "core/providers/provider_container.h"
#include "core/utils/subscription.h"
#include "core/utils/task.h"

#include <QByteArray>

#include <memory>

namespace morvado {

class WaiterTablesReply {
 public:
  explicit WaiterTablesReply(ProviderContainer& container);

  // The body kept, while nothing it shows has changed since it was made.
  const QByteArray* kept();
  // {"tables": [...]}, as the tables stand now.
  Task<QByteArray> current();

  struct State;

 private:
  void followRegister();

  ProviderContainer& container_;
  std::shared_ptr<State> state_;
  Subscription tables_;
  Subscription registerCart_;
};

extern const Provider<std::shared_ptr<WaiterTablesReply>> waiterTablesReplyProvider;

}  // namespace morvado
