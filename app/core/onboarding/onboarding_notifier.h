// Whether the welcome tour has been completed, and replay requests from the
// settings. The completion is kept in one preference.
#pragma once

#include "core/providers/core_providers.h"
#include "core/providers/state_notifier.h"
#include "core/utils/preferences.h"
#include "core/utils/task.h"

#include <memory>
#include <optional>

namespace morvado {

struct OnboardingState {
  bool loaded = false;
  bool welcomeTourCompleted = false;
  int spotlightTourRequest = 0;

  OnboardingState copyWith(std::optional<bool> completed = std::nullopt,
                           std::optional<int> request = std::nullopt) const {
    return {loaded, completed.value_or(welcomeTourCompleted), request.value_or(spotlightTourRequest)};
  }
  bool operator==(const OnboardingState&) const = default;
};

class OnboardingNotifier : public StateNotifier<OnboardingState> {
 public:
  static constexpr const char* kKey = "onboarding_welcome_tour_completed";

  explicit OnboardingNotifier(std::shared_ptr<Preferences> preferences);

  // Completed in memory even when it cannot be stored.
  Task<void> markWelcomeTourCompleted();
  void requestSpotlightTour();
  Task<void> resetForReplay();

 private:
  static Task<void> load(OnboardingNotifier* self, LifetimeWatch alive);
  Task<void> store(bool completed);

  std::shared_ptr<Preferences> preferences_;
};

extern const StateNotifierProvider<OnboardingNotifier> onboardingProvider;

}  // namespace morvado
