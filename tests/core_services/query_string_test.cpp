/*
 * Pins form encoding: a space becomes a plus, so a real plus is escaped, other characters go out
 * as UTF-8 bytes, and an empty value loses its equals sign.
 */
#include "core/services/query_string.h"

#include <gtest/gtest.h>

namespace morvado {
namespace {

TEST(QueryString, EncodesTheWayWebFormsDo) {
  EXPECT_EQ(encodeQueryComponent("Az09-._~"), "Az09-._~");
  EXPECT_EQ(encodeQueryComponent("a b+c"), "a+b%2Bc");
  EXPECT_EQ(encodeQueryComponent("/dashboard?x=1&y"), "%2Fdashboard%3Fx%3D1%26y");
  EXPECT_EQ(encodeQueryComponent("₹ 5"), "%E2%82%B9+5");
  EXPECT_EQ(encodeQuery({{"v", "2"}, {"ep.screen_name", "/dashboard"}, {"_ee", ""}}),
            "v=2&ep.screen_name=%2Fdashboard&_ee");
}

}  // namespace
}  // namespace morvado
