#include "core/utils/lifetime.h"

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

namespace morvado {
namespace {

TEST(Lifetime, WatchesEndWithTheOwnerOrARenewalAndNoCopyOutlivesIt) {
  // A copy would share the token and keep the old watches alive after the owner.
  EXPECT_FALSE(std::is_copy_constructible_v<Lifetime>);
  EXPECT_FALSE(std::is_copy_assignable_v<Lifetime>);

  auto owner = std::make_unique<Lifetime>();
  const LifetimeWatch beforeRenewal = owner->watch();
  EXPECT_TRUE(beforeRenewal.alive());
  owner->renew();
  EXPECT_FALSE(beforeRenewal.alive());
  const LifetimeWatch afterRenewal = owner->watch();
  EXPECT_TRUE(afterRenewal.alive());
  owner.reset();
  EXPECT_FALSE(afterRenewal.alive());
  EXPECT_FALSE(LifetimeWatch().alive());
}

}  // namespace
}  // namespace morvado
