/*
 * Checks which country texts isIndianRegion accepts: letter case and outer spaces do not matter
 * and "Republic of INDIA" counts, but "Indonesia", "I N" and an empty text do not.
 */
#include "features/settings/data/indian_region.h"

#include <gtest/gtest.h>

namespace morvado {
namespace {

TEST(IndianRegion, ReadsTheCountryLoosely) {
  const std::vector<std::pair<QString, bool>> cases = {
      {"India", true},      {"  India ", true}, {"IN", true}, {"in", true},   {"Republic of INDIA", true},
      {"Indonesia", false}, {"US", false},      {"", false},  {"I N", false},
  };
  for (const auto& [country, indian] : cases) {
    EXPECT_EQ(isIndianRegion(country), indian) << '"' << country.toStdString() << '"';
  }
}

}  // namespace
}  // namespace morvado
