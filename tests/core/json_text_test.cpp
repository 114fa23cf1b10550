// The compact JSON text peers read: everything but real numbers exactly as
// nlohmann's own dump writes it (its escapes, UTF-8 kept as it is), real numbers
// in the shared form, and the same bytes from jsonUtf8.
#include "core/utils/json_text.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>

namespace morvado {
namespace {

using Json = nlohmann::ordered_json;

TEST(JsonText, WritesTextsKeysAndWholeNumbersAsDumpDoes) {
  std::string everyAscii;
  for (int c = 1; c < 0x80; ++c) everyAscii += static_cast<char>(c);
  const Json cases[] = {
      Json(nullptr),
      Json(true),
      Json(false),
      Json(0),
      Json(-42),
      Json(std::numeric_limits<std::int64_t>::min()),
      Json(std::numeric_limits<std::uint64_t>::max()),
      Json(""),
      Json(everyAscii),
      Json("tab\there \"quoted\" back\\slash\nline\x01\x1f\x7f"),
      Json("மேசை 1 · ☕ café"),
      Json("mixed \"ü\"\n"),
      Json::array(),
      Json::object(),
      Json{{"z key", 1}, {"a\"key", Json::array({"x", nullptr, Json::object()})}, {"காபி", {{"nested\n", false}}}},
  };
  for (const Json& value : cases) {
    const std::string expected = value.dump();
    EXPECT_EQ(jsonText(value).toStdString(), expected);
    EXPECT_EQ(jsonUtf8(value).toStdString(), expected);
  }
}

TEST(JsonText, RealNumbersTakeTheSharedFormAndWhatJsonCannotHoldIsRefused) {
  EXPECT_EQ(jsonUtf8(Json{{"total", 20.0}, {"qty", 0.1}, {"big", 1e21}}), R"({"total":20.0,"qty":0.1,"big":1e+21})");
  EXPECT_THROW(jsonText(Json::array({std::numeric_limits<double>::quiet_NaN()})), std::invalid_argument);
  EXPECT_THROW(jsonUtf8(Json{{"x", std::numeric_limits<double>::infinity()}}), std::invalid_argument);
  EXPECT_THROW(jsonText(Json("broken \xC3\x28")), nlohmann::json::type_error) << "as dump refuses it";
  EXPECT_THROW(jsonText(Json{{"\xFF", 1}}), nlohmann::json::type_error);
}

}  // namespace
}  // namespace morvado
