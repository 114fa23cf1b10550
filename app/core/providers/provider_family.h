// ProviderFamily: one provider per argument, built on first use.
//
//   inline const ProviderFamily<std::optional<qint64>, StreamProvider<std::vector<Item>>> itemsByCategoryProvider{
//       "itemsByCategoryProvider",
//       [](Ref& ref, const std::optional<qint64>& categoryId) { return watchItems(ref.watch(appDatabaseProvider), categoryId); },
//       Disposal::AutoDispose};
//   container.read(itemsByCategoryProvider(categoryId));
//
// Equal arguments give the same provider. Arg needs operator<.
#pragma once

#include "core/providers/provider_container.h"

#include <functional>
#include <map>
#include <memory>

namespace morvado {

template <class Arg, class P>
class ProviderFamily {
 public:
  using Create = std::function<decltype(std::declval<typename P::Create>()(std::declval<Ref&>()))(Ref&, const Arg&)>;

  ProviderFamily(std::string name, Create create, Disposal disposal = Disposal::KeepAlive)
      : name_(std::move(name)), create_(std::move(create)), disposal_(disposal) {}

  const P& operator()(const Arg& argument) const {
    auto found = members_.find(argument);
    if (found != members_.end()) return *found->second;
    auto member = std::make_unique<P>(
        name_, [create = create_, argument](Ref& ref) { return create(ref, argument); }, disposal_);
    const P& created = *member;
    members_.emplace(argument, std::move(member));
    return created;
  }

 private:
  std::string name_;
  Create create_;
  Disposal disposal_;
  mutable std::map<Arg, std::unique_ptr<P>> members_;
};

}  // namespace morvado
