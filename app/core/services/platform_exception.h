// An error a plugin answered with: what() is the plugin's sentence, code()
// its short code ("printer-error", "not-implemented", ...).
#pragma once

#include "codec/encodable_value.h"

#include <stdexcept>
#include <string>

namespace morvado {

class PlatformException : public std::runtime_error {
 public:
  PlatformException(std::string code, const std::string& message, vitrail::EncodableValue details = {})
      : std::runtime_error(message), code_(std::move(code)), details_(std::move(details)) {}

  const std::string& code() const { return code_; }
  const vitrail::EncodableValue& details() const { return details_; }

 private:
  std::string code_;
  vitrail::EncodableValue details_;
};

}  // namespace morvado
