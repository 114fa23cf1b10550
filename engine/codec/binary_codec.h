// The one binary form of channel values. Each value is a kind byte followed by
// its payload; integers and doubles are little-endian, sizes are unsigned
// LEB128 varints, text is UTF-8.
//
//   std::vector<uint8_t> bytes = encodeValue(EncodableMap{{"name", "Asia/Kolkata"}});
//   EncodableValue value = decodeValue(bytes);        // throws CodecError on bad input
#pragma once

#include "encodable_value.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace vitrail {

class CodecError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

void appendValue(std::vector<uint8_t>& out, const EncodableValue& value);
std::vector<uint8_t> encodeValue(const EncodableValue& value);

// Reads values one after the other from a buffer it does not own.
class ValueReader {
 public:
  ValueReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  EncodableValue readValue();
  bool atEnd() const { return position_ == size_; }
  // Throws unless every byte was read.
  void expectEnd() const;

 private:
  EncodableValue readValue(int depth);
  uint8_t readByte();
  uint64_t readFixed(int bytes);
  size_t readSize();
  const uint8_t* take(size_t count);

  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};

// One whole value; trailing bytes are an error.
EncodableValue decodeValue(const uint8_t* data, size_t size);
inline EncodableValue decodeValue(const std::vector<uint8_t>& bytes) { return decodeValue(bytes.data(), bytes.size()); }

}  // namespace vitrail
