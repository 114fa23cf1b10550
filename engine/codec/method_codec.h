// Method calls and their answers on a channel, in the binary value form.
//
//   call:    text(method) value(arguments)
//   answer:  0 value                      success
//            1 text(code) text(message) value(details)   error
//            2                            the plugin has no such method
#pragma once

#include "binary_codec.h"
#include "encodable_value.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vitrail {

struct MethodCall {
  std::string method;
  EncodableValue arguments;
};

struct MethodResponse {
  enum class Outcome { Success, Error, NotImplemented };
  Outcome outcome = Outcome::Success;
  EncodableValue value;  // the result, or the error's details
  std::string errorCode;
  std::string errorMessage;
};

std::vector<uint8_t> encodeMethodCall(const MethodCall& call);
MethodCall decodeMethodCall(const uint8_t* data, size_t size);

std::vector<uint8_t> encodeSuccess(const EncodableValue& result);
std::vector<uint8_t> encodeError(const std::string& code, const std::string& message,
                                 const EncodableValue& details = {});
std::vector<uint8_t> encodeNotImplemented();
MethodResponse decodeMethodResponse(const uint8_t* data, size_t size);

}  // namespace vitrail
