#include "core/providers/provider_container.h"

#include "core/logging/app_log.h"
#include "core/utils/ui_thread.h"

#include <QString>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace morvado {

namespace {

std::logic_error cycleError(const ProviderBase& provider) {
  return std::logic_error("Provider " + provider.name() + " depends on itself");
}

}  // namespace

ElementBase::ElementBase(ProviderContainer& container, const ProviderBase& provider)
    : container_(container), provider_(provider) {
  provider_.retain();
}

// The provider may go with its last element: nothing here touches it afterwards.
ElementBase::~ElementBase() { provider_.release(); }

void ElementBase::ensureBuilt() {
  if (built_) {
    if (buildError_) std::rethrow_exception(buildError_);
    return;
  }
  if (building_) throw cycleError(provider_);
  building_ = true;
  buildLifetime_.renew();
  Ref ref(*this);
  try {
    build(ref);
  } catch (...) {
    // What it watched before failing stays watched: a change there builds it again.
    buildError_ = std::current_exception();
  }
  building_ = false;
  built_ = true;
  container_.recordBuilt(*this);
  if (buildError_) std::rethrow_exception(buildError_);
}

void ElementBase::invalidate() {
  if (!built_ || container_.disposing()) return;
  propagateChange(true);
}

void ElementBase::notifyChanged() {
  if (building_ || !built_ || buildError_ || container_.disposing()) return;
  propagateChange(false);
}

// Every value that depends on this one goes first, dependents before what they
// depend on. The rebuilds then pull what they watch, so each is built once and
// only from current values, and listeners are told in dependency order.
// A disposer or listener that runs the event loop may let an element go meanwhile.
void ElementBase::propagateChange(bool dropSelf) {
  std::vector<std::pair<ElementBase*, LifetimeWatch>> order;
  for (ElementBase* element : selfAndDependentsInOrder()) order.emplace_back(element, element->lifetime_.watch());
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    if (it->second.alive() && (it->first != this || dropSelf)) it->first->dropValue();
  }
  for (auto& [element, alive] : order) {
    if (alive.alive()) element->listenersOwed_ = true;
  }
  for (auto& [element, alive] : order) {
    if (alive.alive()) element->refreshForListeners();
  }
}

std::vector<ElementBase*> ElementBase::selfAndDependentsInOrder() {
  std::vector<ElementBase*> finished;
  std::set<ElementBase*> seen;
  auto visit = [&finished, &seen](auto& self, ElementBase* element) -> void {
    if (!seen.insert(element).second) return;
    for (ElementBase* dependent : element->dependents_) self(self, dependent);
    finished.push_back(element);
  };
  visit(visit, this);
  std::reverse(finished.begin(), finished.end());
  return finished;
}

void ElementBase::refreshForListeners() {
  // A listener that changed something meanwhile may have brought this one up to date already.
  if (!std::exchange(listenersOwed_, false) || listeners_.empty()) return;
  try {
    ensureBuilt();
  } catch (...) {
    AppLog::e(QStringLiteral("Provider %1 could not be rebuilt").arg(QString::fromStdString(provider_.name())),
              std::current_exception());
    return;
  }
  notifyListeners();
}

void ElementBase::notifyListeners() {
  const LifetimeWatch alive = lifetime_.watch();
  std::vector<int> ids;
  for (const auto& [id, listener] : listeners_) ids.push_back(id);
  for (int id : ids) {
    if (!alive.alive()) return;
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
  // Listened to, the element stays until the container goes, and its lifetime with it.
  return Subscription([alive = lifetime_.watch(), this, id] {
    if (!alive.alive() || container_.disposing()) return;
    listeners_.erase(id);
    container_.scheduleDisposeCheck(*this);
  });
}

void ElementBase::dropValue() {
  built_ = false;
  buildError_ = nullptr;
  buildLifetime_.renew();
  buildSubscriptions_.clear();
  tearDown();
  auto disposers = std::move(disposers_);
  disposers_.clear();
  for (auto& disposer : disposers) disposer();
  forgetDependencies();
}

void ElementBase::watchDependency(ElementBase& dependency) {
  // A dependency still building is a cycle; no edge, so the graph stays acyclic.
  if (dependency.building_) throw cycleError(dependency.provider_);
  dependencies_.insert(&dependency);
  dependency.dependents_.insert(this);
}

void ElementBase::forgetDependencies() {
  for (ElementBase* dependency : dependencies_) {
    dependency->dependents_.erase(this);
    container_.scheduleDisposeCheck(*dependency);
  }
  dependencies_.clear();
}

void Ref::invalidateSelf() {
  // Not during the build that asks for it: the rebuild would run inside it.
  ElementBase* element = &element_;
  postToUi([alive = element->lifetime_.watch(), element] {
    if (alive.alive()) element->invalidate();
  });
}

Subscription Ref::keepAlive() {
  ++element_.keepAliveLinks_;
  ElementBase* element = &element_;
  return Subscription([alive = element->lifetime_.watch(), element] {
    if (!alive.alive() || element->container().disposing()) return;
    --element->keepAliveLinks_;
    element->container().scheduleDisposeCheck(*element);
  });
}

ProviderContainer::ProviderContainer(std::vector<ProviderOverride> overrides) {
  for (auto& override : overrides) {
    const ProviderBase* provider = override.provider;
    if (overrides_.insert_or_assign(provider, std::move(override)).second) provider->retain();
  }
}

ProviderContainer::~ProviderContainer() {
  disposing_ = true;
  // Each value goes whole, disposed and destroyed, before what its build used.
  const std::vector<ElementBase*> order = buildOrder_;
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    ElementBase* element = *it;
    element->dropValue();
    elements_.erase(&element->provider());
  }
  elements_.clear();
  for (const auto& [provider, override] : overrides_) provider->release();
}

ElementBase& ProviderContainer::elementFor(const ProviderBase& provider) {
  if (ElementBase* existing = findElement(provider)) return *existing;
  auto override = overrides_.find(&provider);
  auto element =
      override != overrides_.end() ? override->second.createElement(*this) : provider.createElement(*this);
  ElementBase& created = *element;
  elements_.emplace(&provider, std::move(element));
  // A value only read, or whose first build fails, has nobody to hold it.
  scheduleDisposeCheck(created);
  return created;
}

ElementBase* ProviderContainer::findElement(const ProviderBase& provider) const {
  auto found = elements_.find(&provider);
  return found != elements_.end() ? found->second.get() : nullptr;
}

void ProviderContainer::invalidate(const ProviderBase& provider) {
  if (ElementBase* element = findElement(provider)) element->invalidate();
}

void ProviderContainer::scheduleDisposeCheck(ElementBase& element) {
  if (!element.provider().autoDisposes() || disposing_ || element.disposeCheckPending_) return;
  element.disposeCheckPending_ = true;
  ElementBase* target = &element;
  postToUi([alive = element.lifetime_.watch(), this, target] {
    if (!alive.alive()) return;
    target->disposeCheckPending_ = false;
    disposeIfUnused(*target);
  });
}

void ProviderContainer::recordBuilt(ElementBase& element) {
  std::erase(buildOrder_, &element);
  buildOrder_.push_back(&element);
}

void ProviderContainer::disposeIfUnused(ElementBase& element) {
  if (element.inUse()) return;
  auto found = elements_.find(&element.provider());
  std::unique_ptr<ElementBase> owned = std::move(found->second);
  elements_.erase(found);
  std::erase(buildOrder_, &element);
  owned->dropValue();
}

}  // namespace morvado
