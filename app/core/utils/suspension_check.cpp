/*
 * Keeps one current rule per thread as a stack threaded through the guard objects: each saves the
 * rule it replaces and puts it back, so guards must end in reverse order. Without
 * MORVADO_CHECKED_BUILD all of it does nothing.
 */
#include "core/utils/suspension_check.h"

#include <stdexcept>

namespace morvado {

#ifdef MORVADO_CHECKED_BUILD

namespace {

// The sentence of the rule in force on this thread; nullptr for none.
thread_local const char* currentRule = nullptr;

}  // namespace

// Keeps the pointer, not a copy: the sentence must outlive the rule.
SuspensionRule::SuspensionRule(const char* sentence) noexcept : saved_(currentRule) { currentRule = sentence; }
SuspensionRule::~SuspensionRule() { currentRule = saved_; }
SuspensionRule::Lifted::Lifted() noexcept : saved_(currentRule) { currentRule = nullptr; }
SuspensionRule::Lifted::~Lifted() { currentRule = saved_; }

void SuspensionRule::checkAwait() {
  if (currentRule != nullptr) throw std::logic_error(currentRule);
}

#else

SuspensionRule::SuspensionRule(const char*) noexcept : saved_(nullptr) {}
SuspensionRule::~SuspensionRule() = default;
SuspensionRule::Lifted::Lifted() noexcept : saved_(nullptr) {}
SuspensionRule::Lifted::~Lifted() = default;
void SuspensionRule::checkAwait() {}

#endif

}  // namespace morvado
