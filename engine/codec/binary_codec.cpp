/*
 * Turns values into bytes and back. Encoding visits the value's variant with Appender, which
 * writes a kind byte and payload and calls appendValue again for list items and map entries.
 * Decoding mirrors it: readValue reads a kind byte, then the matching payload, and calls itself
 * for nested values. Every read goes through take, which checks the bounds and moves position_,
 * and bad input leaves as a CodecError.
 */
#include "binary_codec.h"

#include <cstring>

namespace vitrail {

namespace {

// These numbers are the wire format, so both sides must agree on them. They are not the variant's
// indexes: bool is one alternative but has two kinds, which puts int32_t at index 2 and kind 3.
enum Kind : uint8_t {
  kNull = 0,
  kFalse = 1,
  kTrue = 2,
  kInt32 = 3,
  kInt64 = 4,
  kDouble = 5,
  kText = 6,
  kBytes = 7,
  kList = 8,
  kMap = 9,
};

// Deeper nesting than this is refused, so hostile input cannot exhaust the stack.
constexpr int kMaxDepth = 64;

// Shifting instead of copying memory gives low byte first on any machine: 0x0102 in 4 bytes
// becomes 02 01 00 00.
void appendFixed(std::vector<uint8_t>& out, uint64_t bits, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

// Seven bits per byte, lowest first, with the high bit set while more follow. 300 leaves 44 and a
// rest of 2, so it is written as AC 02. The do loop makes size 0 still write one byte.
void appendSize(std::vector<uint8_t>& out, size_t size) {
  uint64_t rest = size;
  do {
    uint8_t byte = rest & 0x7f;
    rest >>= 7;
    if (rest != 0) byte |= 0x80;
    out.push_back(byte);
  } while (rest != 0);
}

void appendBlock(std::vector<uint8_t>& out, Kind kind, const void* data, size_t size) {
  out.push_back(kind);
  appendSize(out, size);
  const auto* bytes = static_cast<const uint8_t*>(data);
  out.insert(out.end(), bytes, bytes + size);
}

struct Appender {
  std::vector<uint8_t>& out;

  void operator()(std::monostate) const { out.push_back(kNull); }
  void operator()(bool value) const { out.push_back(value ? kTrue : kFalse); }
  void operator()(int32_t value) const {
    out.push_back(kInt32);
    appendFixed(out, static_cast<uint32_t>(value), 4);
  }
  void operator()(int64_t value) const {
    out.push_back(kInt64);
    appendFixed(out, static_cast<uint64_t>(value), 8);
  }
  // The bit pattern is copied, not the number converted, so negative zero and NaN payloads are
  // kept.
  void operator()(double value) const {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    out.push_back(kDouble);
    appendFixed(out, bits, 8);
  }
  void operator()(const std::string& value) const { appendBlock(out, kText, value.data(), value.size()); }
  void operator()(const EncodableBytes& value) const { appendBlock(out, kBytes, value.data(), value.size()); }
  void operator()(const EncodableList& value) const {
    out.push_back(kList);
    appendSize(out, value.size());
    for (const auto& item : value) appendValue(out, item);
  }
  // std::map iterates in key order, so the order of insertion does not show in the bytes. Each key
  // goes directly before its item, as readValue expects.
  void operator()(const EncodableMap& value) const {
    out.push_back(kMap);
    appendSize(out, value.size());
    for (const auto& [key, item] : value) {
      appendValue(out, key);
      appendValue(out, item);
    }
  }
};

}  // namespace

void appendValue(std::vector<uint8_t>& out, const EncodableValue& value) {
  std::visit(Appender{out}, value.variant());
}

std::vector<uint8_t> encodeValue(const EncodableValue& value) {
  std::vector<uint8_t> out;
  appendValue(out, value);
  return out;
}

EncodableValue ValueReader::readValue() { return readValue(0); }

void ValueReader::expectEnd() const {
  if (!atEnd()) throw CodecError("Unexpected bytes after the value.");
}

uint8_t ValueReader::readByte() { return *take(1); }

uint64_t ValueReader::readFixed(int bytes) {
  const uint8_t* start = take(static_cast<size_t>(bytes));
  uint64_t bits = 0;
  for (int i = 0; i < bytes; ++i) bits |= static_cast<uint64_t>(start[i]) << (8 * i);
  return bits;
}

// Undoes appendSize: AC 02 gives 44, then 2 << 7 = 256, together 300. Shifts run from 0 to 63, so
// a tenth byte that still asks for more ends in the error below.
size_t ValueReader::readSize() {
  uint64_t size = 0;
  for (int shift = 0; shift < 64; shift += 7) {
    const uint8_t byte = readByte();
    size |= static_cast<uint64_t>(byte & 0x7f) << shift;
    if ((byte & 0x80) == 0) {
      // A size can never exceed what is left to read (each element takes at least a byte).
      if (size > size_ - position_) throw CodecError("A size runs past the end of the message.");
      return static_cast<size_t>(size);
    }
  }
  throw CodecError("A size is too long.");
}

const uint8_t* ValueReader::take(size_t count) {
  // Subtracting from the size avoids the overflow that position_ + count could have. It cannot
  // wrap, because position_ never passes size_.
  if (count > size_ - position_) throw CodecError("The message ends in the middle of a value.");
  const uint8_t* start = data_ + position_;
  position_ += count;
  return start;
}

// The outermost value has depth 0 and each list or map adds one, so depth 64 is still read and 65
// is refused.
EncodableValue ValueReader::readValue(int depth) {
  if (depth > kMaxDepth) throw CodecError("Values are nested too deeply.");
  const uint8_t kind = readByte();
  switch (kind) {
    case kNull:
      return {};
    case kFalse:
      return false;
    case kTrue:
      return true;
    case kInt32:
      return static_cast<int32_t>(static_cast<uint32_t>(readFixed(4)));
    case kInt64:
      return static_cast<int64_t>(readFixed(8));
    case kDouble: {
      const uint64_t bits = readFixed(8);
      double value = 0;
      std::memcpy(&value, &bits, sizeof value);
      return value;
    }
    case kText: {
      const size_t size = readSize();
      const uint8_t* start = take(size);
      return std::string(reinterpret_cast<const char*>(start), size);
    }
    case kBytes: {
      const size_t size = readSize();
      const uint8_t* start = take(size);
      return EncodableBytes(start, start + size);
    }
    case kList: {
      const size_t count = readSize();
      EncodableList list;
      // readSize has already capped count by the bytes left, so a short message cannot ask for a
      // huge reservation.
      list.reserve(count);
      for (size_t i = 0; i < count; ++i) list.push_back(readValue(depth + 1));
      return list;
    }
    case kMap: {
      const size_t count = readSize();
      EncodableMap map;
      for (size_t i = 0; i < count; ++i) {
        // Key and item are read in separate statements because the evaluation order of function
        // arguments is not fixed, and the key comes first in the bytes.
        EncodableValue key = readValue(depth + 1);
        EncodableValue item = readValue(depth + 1);
        // emplace leaves the first entry in place when the key exists; a repeat is refused rather
        // than silently dropped.
        if (!map.emplace(std::move(key), std::move(item)).second) throw CodecError("A map repeats a key.");
      }
      return map;
    }
    default:
      throw CodecError("Unknown value kind " + std::to_string(kind) + ".");
  }
}

EncodableValue decodeValue(const uint8_t* data, size_t size) {
  ValueReader reader(data, size);
  EncodableValue value = reader.readValue();
  reader.expectEnd();
  return value;
}

}  // namespace vitrail
