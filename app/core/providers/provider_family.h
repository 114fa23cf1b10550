// ProviderFamily: one provider per argument, built on first use.
//
//   const ProviderFamily<std::optional<qint64>, StreamProvider<std::vector<Item>>> itemsByCategoryProvider{
//       "itemsByCategoryProvider",
//       [](Ref& ref, const std::optional<qint64>& categoryId) { return watchItems(ref.watch(appDatabaseProvider), categoryId); },
//       Disposal::AutoDispose};
//   container.read(itemsByCategoryProvider(categoryId));
//
// Equal arguments give the same provider while a container uses it. Arg needs
// operator<. A member goes once no container holds its value (for AutoDispose,
// soon after nothing watches it), so call the family each time instead of
// keeping the reference it returns.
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
    if (found == members_.end()) found = members_.emplace(argument, std::make_unique<Member>(*this, argument)).first;
    return *found->second;
  }

 private:
  class Member final : public P {
   public:
    Member(const ProviderFamily& family, const Arg& argument)
        : P(
              family.name_, [create = family.create_, argument](Ref& ref) { return create(ref, argument); },
              family.disposal_),
          family_(family),
          argument_(argument) {}

   private:
    void retain() const override { ++uses_; }
    void release() const override {
      if (--uses_ > 0) return;
      // Destroys this member: nothing may follow.
      family_.members_.erase(family_.members_.find(argument_));
    }

    const ProviderFamily& family_;
    Arg argument_;
    mutable int uses_ = 0;
  };

  std::string name_;
  Create create_;
  Disposal disposal_;
  mutable std::map<Arg, std::unique_ptr<Member>> members_;
};

}  // namespace morvado
