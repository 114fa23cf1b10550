/*
 * Checks the binary codec for single values and the method codec built for calls and their
 * answers. Values are encoded, decoded and compared in both kind and content, while malformed byte
 * sequences must end in a CodecError. The two parameterised suites take their rows from the tables
 * below them, and the method tests carry calls and the three kinds of answer through both
 * directions.
 */
#include "codec/binary_codec.h"
#include "codec/method_codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vitrail {
namespace {

struct ValueCase {
  const char* name;
  EncodableValue value;
};

class CodecRoundTrip : public ::testing::TestWithParam<ValueCase> {};

TEST_P(CodecRoundTrip, DecodesWhatItEncoded) {
  const EncodableValue& value = GetParam().value;
  const EncodableValue decoded = decodeValue(encodeValue(value));
  // Compares the kind on its own, so an int32 that came back as an int64 fails here whatever
  // operator== makes of the two.
  EXPECT_EQ(decoded.variant().index(), value.variant().index());
  EXPECT_TRUE(decoded == value);
}

EncodableMap mixedKeys() {
  EncodableMap map;
  map.emplace("text", 1);
  map.emplace(7, "seven");
  // The shift is done on an int64_t, as 2^40 does not fit a 32-bit int. With the int, text and
  // null keys around it, the map holds four different kinds of key.
  map.emplace(int64_t{1} << 40, EncodableList{true, EncodableValue()});
  map.emplace(EncodableValue(), false);
  return map;
}

// TextWithNul passes its length of 3, because a string built from the bare literal would end at
// the NUL and hold just "a". LongText has 70000 characters, more than a 16-bit length can count.
// The row names become test names, so they must stay unique.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, CodecRoundTrip,
    ::testing::Values(
        ValueCase{"Null", EncodableValue()}, ValueCase{"True", true}, ValueCase{"False", false},
        ValueCase{"Int32Min", std::numeric_limits<int32_t>::min()},
        ValueCase{"Int32Max", std::numeric_limits<int32_t>::max()}, ValueCase{"Int32Negative", int32_t{-1}},
        ValueCase{"Int64Min", std::numeric_limits<int64_t>::min()},
        ValueCase{"Int64Max", std::numeric_limits<int64_t>::max()}, ValueCase{"DoubleFraction", 0.1},
        ValueCase{"DoubleNegativeZero", -0.0}, ValueCase{"DoubleInfinity", std::numeric_limits<double>::infinity()},
        ValueCase{"DoubleTiny", std::numeric_limits<double>::denorm_min()}, ValueCase{"EmptyText", std::string()},
        ValueCase{"Utf8Text", std::string("₹ 1,250 — नमस्ते")}, ValueCase{"TextWithNul", std::string("a\0b", 3)},
        ValueCase{"LongText", std::string(70000, 'x')}, ValueCase{"EmptyBytes", EncodableBytes()},
        ValueCase{"Bytes", EncodableBytes{0x00, 0x1b, 0x40, 0xff}}, ValueCase{"EmptyList", EncodableList()},
        ValueCase{"NestedList", EncodableList{1, EncodableList{"a", EncodableList{2.5}}, EncodableMap()}},
        ValueCase{"EmptyMap", EncodableMap()}, ValueCase{"MapWithMixedKeys", mixedKeys()}),
    [](const ::testing::TestParamInfo<ValueCase>& info) { return info.param.name; });

TEST(Codec, KeepsTheIntegerWidthsApart) {
  // 5 fits both widths, so a codec that picked the narrowest type for a number would fail on the
  // second line.
  EXPECT_NE(decodeValue(encodeValue(int32_t{5})).as<int32_t>(), nullptr);
  EXPECT_NE(decodeValue(encodeValue(int64_t{5})).as<int64_t>(), nullptr);
  EXPECT_EQ(EncodableValue(int64_t{5}).integer(), 5);
  EXPECT_EQ(EncodableValue(int32_t{-5}).integer(), -5);
  // integer() reads both integer widths but gives nothing for a double, even one with a whole
  // value such as 5.0.
  EXPECT_FALSE(EncodableValue(5.0).integer().has_value());
}

// NaN has a test of its own because it is unequal to itself, so the equality check of the round
// trip can't be used for it.
TEST(Codec, KeepsNotANumber) {
  const EncodableValue decoded = decodeValue(encodeValue(std::numeric_limits<double>::quiet_NaN()));
  ASSERT_NE(decoded.as<double>(), nullptr);
  EXPECT_TRUE(std::isnan(*decoded.as<double>()));
}

struct BadInput {
  const char* name;
  std::vector<uint8_t> bytes;
};

class CodecRefuses : public ::testing::TestWithParam<BadInput> {};

TEST_P(CodecRefuses, BadInputWithACodecError) {
  EXPECT_THROW(decodeValue(GetParam().bytes), CodecError);
}

// Writes the same two bytes for each level and closes with a single 0, so a depth of 2 gives 8, 1,
// 8, 1, 0. The TooDeep row asks for 100 levels, which makes 201 bytes.
std::vector<uint8_t> deeplyNested(int depth) {
  std::vector<uint8_t> bytes;
  for (int i = 0; i < depth; ++i) {
    bytes.push_back(8);
    bytes.push_back(1);
  }
  bytes.push_back(0);
  return bytes;
}

// Each row must fail with a CodecError in particular; another exception type, or a decoded value,
// fails the test. The size rows matter most for a change to the decoder, since a size read from
// the message has to be checked before it is relied on.
INSTANTIATE_TEST_SUITE_P(
    Malformed, CodecRefuses,
    ::testing::Values(BadInput{"Empty", {}}, BadInput{"UnknownKind", {0x2a}}, BadInput{"TruncatedInt32", {3, 1, 2}},
                      BadInput{"TruncatedDouble", {5, 0, 0, 0}}, BadInput{"TextLongerThanMessage", {6, 10, 'a'}},
                      BadInput{"HugeSize", {7, 0xff, 0xff, 0xff, 0xff, 0x0f}},
                      BadInput{"EndlessSize", {7, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}},
                      BadInput{"ListMissingItems", {8, 3, 0}}, BadInput{"RepeatedMapKey", {9, 2, 0, 1, 0, 2}},
                      BadInput{"TrailingBytes", {0, 0}}, BadInput{"TooDeep", deeplyNested(100)}),
    [](const ::testing::TestParamInfo<BadInput>& info) { return info.param.name; });

TEST(MethodCodec, CarriesCallsAndEveryKindOfAnswer) {
  const MethodCall call{"printRaw", EncodableMap{{"printer", "Counter"}}};
  const std::vector<uint8_t> callBytes = encodeMethodCall(call);
  const MethodCall decoded = decodeMethodCall(callBytes.data(), callBytes.size());
  EXPECT_EQ(decoded.method, "printRaw");
  EXPECT_EQ(textValue(decoded.arguments, "printer"), "Counter");

  const auto success = encodeSuccess(int64_t{42});
  MethodResponse answer = decodeMethodResponse(success.data(), success.size());
  EXPECT_EQ(answer.outcome, MethodResponse::Outcome::Success);
  EXPECT_EQ(answer.value.integer(), 42);

  const auto error = encodeError("printer-error", "The printer is offline.", "details");
  answer = decodeMethodResponse(error.data(), error.size());
  EXPECT_EQ(answer.outcome, MethodResponse::Outcome::Error);
  EXPECT_EQ(answer.errorCode, "printer-error");
  EXPECT_EQ(answer.errorMessage, "The printer is offline.");
  // The third argument of encodeError travels in value, the same field that holds the result of a
  // successful answer, so readers must look at outcome first.
  EXPECT_TRUE(answer.value == EncodableValue("details"));

  const auto missing = encodeNotImplemented();
  EXPECT_EQ(decodeMethodResponse(missing.data(), missing.size()).outcome, MethodResponse::Outcome::NotImplemented);
}

TEST(MethodCodec, RefusesBrokenEnvelopes) {
  const std::vector<uint8_t> notText{0, 0};
  EXPECT_THROW(decodeMethodCall(notText.data(), notText.size()), CodecError);
  const std::vector<uint8_t> unknownAnswer{7};
  EXPECT_THROW(decodeMethodResponse(unknownAnswer.data(), unknownAnswer.size()), CodecError);
  // An empty message has no outcome to read, so it is refused instead of being taken for a success
  // with a null value.
  EXPECT_THROW(decodeMethodResponse(nullptr, 0), CodecError);
  const std::vector<uint8_t> errorWithoutMessage{1, 6, 1, 'x'};
  EXPECT_THROW(decodeMethodResponse(errorWithoutMessage.data(), errorWithoutMessage.size()), CodecError);
}

}  // namespace
}  // namespace vitrail
