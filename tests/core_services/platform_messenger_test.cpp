// The app's end of the engine's channels, on an engine that takes messages and may never answer them.
#include "core/services/platform_messenger.h"
#include "core/utils/completer.h"

#include "support/await_task.h"

#include <gtest/gtest.h>

#include <vector>

namespace morvado {
namespace {

// An engine that keeps every message's reply for the test to give, or never to give.
struct SilentEngine {
  struct Owed {
    VitrailAppReplyCallback reply;
    void* userData;
  };
  std::vector<Owed> owed;

  static void send(void* context, const char*, const uint8_t*, size_t, VitrailAppReplyCallback reply, void* userData) {
    static_cast<SilentEngine*>(context)->owed.push_back({reply, userData});
  }
  static void setHandler(void*, const char*, VitrailAppMessageHandler, void*) {}

  VitrailAppHost host() {
    return VitrailAppHost{sizeof(VitrailAppHost), 0, nullptr, this, nullptr, &send, &setHandler};
  }
};

TEST(PlatformMessengerAnswers, AnAnswerArrivesWhileTheMessengerLives) {
  SilentEngine engine;
  PlatformMessenger messenger(engine.host());
  Task<std::optional<PlatformMessenger::Bytes>> answer = messenger.send("morvado/test", {1, 2});
  ASSERT_EQ(engine.owed.size(), 1u);
  const uint8_t reply[] = {7};
  engine.owed[0].reply(reply, sizeof reply, engine.owed[0].userData);
  EXPECT_EQ(testing::await(std::move(answer)), PlatformMessenger::Bytes{7});
}

// The engine drops the answers still on their way when it shuts down: their awaiters hear of it when the
// messenger goes, nothing is left behind, and an answer that comes after all is ignored.
TEST(PlatformMessengerAnswers, WhatIsNeverAnsweredGoesWithItsMessengerAndALateAnswerIsIgnored) {
  SilentEngine engine;
  auto messenger = std::make_unique<PlatformMessenger>(engine.host());
  Task<std::optional<PlatformMessenger::Bytes>> answer = messenger->send("morvado/test", {});
  messenger.reset();
  EXPECT_THROW(testing::await(std::move(answer)), BrokenPromise);
  const uint8_t late[] = {1};
  engine.owed[0].reply(late, sizeof late, engine.owed[0].userData);
}

}  // namespace
}  // namespace morvado
