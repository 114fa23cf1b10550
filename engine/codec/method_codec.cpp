/*
 * Frames method calls and answers around the binary value codec. A call is two values in a row; an
 * answer starts with a raw Answer byte that is not itself an encoded value. The decoders read the
 * parts in the order the encoders append them, then call expectEnd so leftover bytes are refused.
 */
#include "method_codec.h"

namespace vitrail {

namespace {

enum Answer : uint8_t { kSuccess = 0, kError = 1, kNotImplemented = 2 };

std::string readText(ValueReader& reader, const char* what) {
  EncodableValue value = reader.readValue();
  const auto* text = value.as<std::string>();
  if (text == nullptr) throw CodecError(std::string(what) + " is not text.");
  return *text;
}

}  // namespace

// Method "ab" with null arguments becomes 06 02 61 62 00: text kind, size, two letters, null kind.
std::vector<uint8_t> encodeMethodCall(const MethodCall& call) {
  std::vector<uint8_t> out;
  appendValue(out, call.method);
  appendValue(out, call.arguments);
  return out;
}

MethodCall decodeMethodCall(const uint8_t* data, size_t size) {
  ValueReader reader(data, size);
  MethodCall call;
  call.method = readText(reader, "The method name");
  call.arguments = reader.readValue();
  reader.expectEnd();
  return call;
}

std::vector<uint8_t> encodeSuccess(const EncodableValue& result) {
  // The braces make a vector holding this one byte; parentheses would take it as a length.
  std::vector<uint8_t> out{kSuccess};
  appendValue(out, result);
  return out;
}

std::vector<uint8_t> encodeError(const std::string& code, const std::string& message,
                                 const EncodableValue& details) {
  std::vector<uint8_t> out{kError};
  appendValue(out, code);
  appendValue(out, message);
  appendValue(out, details);
  return out;
}

std::vector<uint8_t> encodeNotImplemented() { return {kNotImplemented}; }

MethodResponse decodeMethodResponse(const uint8_t* data, size_t size) {
  // Must come before the reader is built: size - 1 would wrap around and data[0] would be read out
  // of bounds.
  if (size == 0) throw CodecError("The answer is empty.");
  ValueReader reader(data + 1, size - 1);
  MethodResponse response;
  // Success needs no outcome set, as that is the default. A not-implemented answer reads nothing
  // more, so expectEnd accepts only the single byte.
  switch (data[0]) {
    case kSuccess:
      response.value = reader.readValue();
      break;
    case kError:
      response.outcome = MethodResponse::Outcome::Error;
      response.errorCode = readText(reader, "The error code");
      response.errorMessage = readText(reader, "The error message");
      response.value = reader.readValue();
      break;
    case kNotImplemented:
      response.outcome = MethodResponse::Outcome::NotImplemented;
      break;
    default:
      throw CodecError("Unknown answer kind " + std::to_string(data[0]) + ".");
  }
  reader.expectEnd();
  return response;
}

}  // namespace vitrail
