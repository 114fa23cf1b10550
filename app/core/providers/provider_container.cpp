#include "core/providers/provider_container.h"

#include "core/utils/ui_thread.h"

#include <stdexcept>

namespace morvado {

void ElementBase::ensureBuilt() {
  if (built_) return;
  if (building_) throw std::logic_error("Provider " + provider_.name() + " depends on itself");
  building_ = true;
  buildLifetime_.renew();
  Ref ref(*this);
  try {
    build(ref);
  } catch (...) {
    building_ = false;
    forgetDependencies();
    throw;
  }
  building_ = false;
  built_ = true;
}

void ElementBase::invalidate() {
  if (!built_ || container_.disposing()) return;
  dropValue();
  const std::set<ElementBase*> watchers = dependents_;
  if (!listeners_.empty()) {
    ensureBuilt();
    notifyListeners();
  }
  for (ElementBase* watcher : watchers) {
    if (dependents_.count(watcher) > 0) watcher->invalidate();
  }
  container_.scheduleDisposeCheck(provider_);
}

void ElementBase::notifyChanged() {
  if (building_ || !built_ || container_.disposing()) return;
  notifyListeners();
  const std::set<ElementBase*> watchers = dependents_;
  for (ElementBase* watcher : watchers) {
    if (dependents_.count(watcher) > 0) watcher->invalidate();
  }
}

void ElementBase::notifyListeners() {
  std::vector<int> ids;
  for (const auto& [id, listener] : listeners_) ids.push_back(id);
  for (int id : ids) {
    auto found = listeners_.find(id);
    if (found == listeners_.end()) continue;
    auto listener = found->second;  // the listener may cancel itself
    listener();
  }
}

Subscription ElementBase::addListener(std::function<void()> onChange) {
  ensureBuilt();
  const int id = container_.nextListenerId();
  listeners_.emplace(id, std::move(onChange));
  ProviderContainer* container = &container_;
  const ProviderBase* provider = &provider_;
  return Subscription([alive = container_.watch(), container, provider, id] {
    if (!alive.alive() || container->disposing()) return;
    if (ElementBase* element = container->findElement(*provider)) {
      element->listeners_.erase(id);
      container->scheduleDisposeCheck(*provider);
    }
  });
}

void ElementBase::dropValue() {
  built_ = false;
  buildLifetime_.renew();
  buildSubscriptions_.clear();
  tearDown();
  auto disposers = std::move(disposers_);
  disposers_.clear();
  for (auto& disposer : disposers) disposer();
  forgetDependencies();
}

void ElementBase::watchDependency(ElementBase& dependency) {
  dependencies_.insert(&dependency);
  dependency.dependents_.insert(this);
}

void ElementBase::forgetDependencies() {
  for (ElementBase* dependency : dependencies_) {
    dependency->dependents_.erase(this);
    container_.scheduleDisposeCheck(dependency->provider());
  }
  dependencies_.clear();
}

void Ref::invalidateSelf() {
  // Not during the build that asks for it: the rebuild would run inside it.
  ProviderContainer* container = &element_.container();
  const ProviderBase* provider = &element_.provider();
  postToUi([alive = container->watch(), container, provider] {
    if (alive.alive()) container->invalidate(*provider);
  });
}

Subscription Ref::keepAlive() {
  ++element_.keepAliveLinks_;
  ProviderContainer* container = &element_.container();
  const ProviderBase* provider = &element_.provider();
  return Subscription([alive = container->watch(), container, provider] {
    if (!alive.alive() || container->disposing()) return;
    if (ElementBase* element = container->findElement(*provider)) {
      --element->keepAliveLinks_;
      container->scheduleDisposeCheck(*provider);
    }
  });
}

ProviderContainer::ProviderContainer(std::vector<ProviderOverride> overrides) {
  for (auto& override : overrides) overrides_[override.provider] = std::move(override);
}

ProviderContainer::~ProviderContainer() {
  disposing_ = true;
  for (auto it = creationOrder_.rbegin(); it != creationOrder_.rend(); ++it) {
    auto found = elements_.find(*it);
    if (found == elements_.end()) continue;
    found->second->dropValue();
  }
  elements_.clear();
}

ElementBase& ProviderContainer::elementFor(const ProviderBase& provider) {
  if (ElementBase* existing = findElement(provider)) return *existing;
  auto override = overrides_.find(&provider);
  auto element =
      override != overrides_.end() ? override->second.createElement(*this) : provider.createElement(*this);
  ElementBase& created = *element;
  elements_.emplace(&provider, std::move(element));
  std::erase(creationOrder_, &provider);
  creationOrder_.push_back(&provider);
  return created;
}

ElementBase* ProviderContainer::findElement(const ProviderBase& provider) const {
  auto found = elements_.find(&provider);
  return found != elements_.end() ? found->second.get() : nullptr;
}

void ProviderContainer::invalidate(const ProviderBase& provider) {
  if (ElementBase* element = findElement(provider)) element->invalidate();
}

void ProviderContainer::scheduleDisposeCheck(const ProviderBase& provider) {
  if (!provider.autoDisposes() || disposing_) return;
  const ProviderBase* key = &provider;
  postToUi([alive = watch(), this, key] {
    if (alive.alive()) disposeIfUnused(key);
  });
}

void ProviderContainer::disposeIfUnused(const ProviderBase* provider) {
  auto found = elements_.find(provider);
  if (found == elements_.end() || found->second->inUse()) return;
  std::unique_ptr<ElementBase> element = std::move(found->second);
  elements_.erase(found);
  std::erase(creationOrder_, provider);
  element->dropValue();
}

}  // namespace morvado
