// The test build's check that a stretch of code waits only for what it may:
// a transaction body holds the database for everyone, so it awaits only the
// database. While a SuspensionRule is in force on the UI thread, awaiting a
// Completer there fails at once with the rule's sentence; the waits that are
// allowed lift the rule while they wait. In other builds all of this is free.
//
//   SuspensionRule rule("A transaction body awaited something else than the database.");
//   co_await std::move(body);                     // fails if the body awaits a timer
//   ...
//   SuspensionRule::Lifted lifted;                // in the database's own awaits
//   co_await std::move(statement);
#pragma once

namespace morvado {

class SuspensionRule {
 public:
  explicit SuspensionRule(const char* sentence) noexcept;
  ~SuspensionRule();
  SuspensionRule(const SuspensionRule&) = delete;
  SuspensionRule& operator=(const SuspensionRule&) = delete;

  // No rule while it lives; the one before comes back after.
  class Lifted {
   public:
    Lifted() noexcept;
    ~Lifted();
    Lifted(const Lifted&) = delete;
    Lifted& operator=(const Lifted&) = delete;

   private:
    [[maybe_unused]] const char* saved_;
  };

  // Throws std::logic_error with the sentence when a rule is in force.
  static void checkAwait();

 private:
  [[maybe_unused]] const char* saved_;
};

}  // namespace morvado
