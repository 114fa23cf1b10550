// The steps of one waiter order, run by WaiterOrderService in its turn: the
// order's lines from the current catalogue, merged into the host table's
// session (or the register's cart while it bills that table), the session
// saved, a KOT of the new lines that moves the table's sent record with its
// ticket (also one the printer did not confirm), the table marked occupied.
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/task.h"
#include "features/waiter/data/waiter_protocol.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace morvado {

class WaiterOrderIntake {
 public:
  Task<WaiterOrderResult> place(ProviderContainer* container, std::vector<WaiterOrderLine> lines, QString tableId,
                                QString waiter);

 private:
  // Each failed KOT gets a notice of its own: its key is the time in microseconds, made unique.
  QString nextNoticeKey(qint64 nowMillis);

  qint64 lastNoticeMicros_ = 0;
};

}  // namespace morvado
