// Spins the event loop until `condition` holds or the time is up; for
// results that arrive from background threads or the network.
//
//   EXPECT_TRUE(waitUntil([&] { return container.read(currencyProvider) == "₹"; }));
#pragma once

#include <QElapsedTimer>
#include <QTest>

namespace morvado::testing {

template <class Condition>
bool waitUntil(Condition condition, int timeoutMs = 5000) {
  QElapsedTimer waited;
  waited.start();
  while (!condition()) {
    if (waited.elapsed() > timeoutMs) return false;
    QTest::qWait(2);
  }
  return true;
}

}  // namespace morvado::testing
