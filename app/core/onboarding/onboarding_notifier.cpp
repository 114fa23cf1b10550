/*
 * Keeps the welcome tour's progress in memory and its completion in a preference. The constructor
 * starts load(), which publishes the saved flag; later changes go through store() first and then
 * into the state, provided the notifier is still alive after the await.
 */
#include "core/onboarding/onboarding_notifier.h"

namespace morvado {

OnboardingNotifier::OnboardingNotifier(std::shared_ptr<Preferences> preferences)
    : StateNotifier<OnboardingState>(OnboardingState{}), preferences_(std::move(preferences)) {
  spawn(load(this, lifetimeWatch()));
}

Task<void> OnboardingNotifier::load(OnboardingNotifier* self, LifetimeWatch alive) {
  auto preferences = self->preferences_;
  bool completed = false;
  try {
    co_await preferences->load();
    completed = preferences->getBool(QString::fromLatin1(kKey)).value_or(false);
  } catch (...) {
    completed = false;  // a failed read shows the tour
  }
  // Sets loaded even after a failed read, so whoever waits for it is not left waiting.
  if (alive.alive()) self->setState(OnboardingState{true, completed, 0});
}

Task<void> OnboardingNotifier::store(bool completed) {
  auto preferences = preferences_;
  try {
    co_await preferences->setBool(QString::fromLatin1(kKey), completed);
  } catch (...) {
    // Kept in memory for this run.
  }
}

Task<void> OnboardingNotifier::markWelcomeTourCompleted() {
  auto alive = lifetimeWatch();
  co_await store(true);
  if (alive.alive()) setState(state().copyWith(true));
}

// Counting up makes a repeated request a different state: going from 1 to 2 is a change, where
// setting a flag twice would not be.
void OnboardingNotifier::requestSpotlightTour() { setState(state().copyWith(std::nullopt, state().spotlightTourRequest + 1)); }

Task<void> OnboardingNotifier::resetForReplay() {
  auto alive = lifetimeWatch();
  co_await store(false);
  if (alive.alive()) setState(OnboardingState{true, false, 0});
}

const StateNotifierProvider<OnboardingNotifier> onboardingProvider{
    "onboardingProvider",
    [](Ref& ref) { return std::make_shared<OnboardingNotifier>(ref.read(preferencesProvider)); }};

}  // namespace morvado
