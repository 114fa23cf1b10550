// Spins the event loop until `condition` holds or the time is up; for
// results that arrive from background threads or the network. The time is
// generous: a condition that holds returns at once, and a loaded 2-core CI
// machine can take many seconds for what takes milliseconds here.
//
//   EXPECT_TRUE(waitUntil([&] { return container.read(currencyProvider) == "₹"; }));
//   ASSERT_EVENTUALLY(shell->isVisible());
//   ASSERT_EVENTUALLY_EQ(root->bootstrap()->screen(), Screen::register_);
//
// QtTest's QTRY_*/QVERIFY/QCOMPARE report to QtTest, not to GoogleTest: in
// these tests they would fail without failing the test. Use these instead.
#pragma once

#include <QTest>

#include <gtest/gtest.h>

namespace morvado::testing {

template <class Condition>
bool waitUntil(Condition condition, int timeoutMs = 30000) {
  return QTest::qWaitFor(condition, timeoutMs);
}

}  // namespace morvado::testing

#define ASSERT_EVENTUALLY(condition)                                                      \
  ASSERT_TRUE(::morvado::testing::waitUntil([&] { return static_cast<bool>(condition); })) \
      << "never came true: " #condition

#define ASSERT_EVENTUALLY_EQ(actual, expected)                                         \
  do {                                                                                 \
    ::morvado::testing::waitUntil([&] { return (actual) == (expected); });             \
    ASSERT_EQ(actual, expected);                                                       \
  } while (false)
