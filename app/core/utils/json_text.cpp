/*
 * Serializes a JSON tree by appending to one string. compactText() owns that string, write() walks
 * the tree recursively and writeString() handles both keys and text values. The two public
 * functions differ only in the container they return. When a number or text is refused, the
 * exception leaves through compactText() and the partial text is dropped.
 */
#include "core/utils/json_text.h"

#include "core/utils/double_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace morvado {

namespace {

using Json = nlohmann::ordered_json;

// A text as nlohmann's dump writes it. Phones poll replies of many short texts,
// and dump sets up a serializer for each: plain ASCII is escaped here the same
// way, anything else still goes through dump, which also refuses broken UTF-8.
void writeString(const std::string& text, std::string& out) {
  if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
    out += Json(text).dump();
    return;
  }
  out += '"';
  std::size_t plainFrom = 0;  // the run of characters that need no escape, copied at once
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    // For a"b the quote at index 1 first copies the run "a"; the next run then starts at index 2,
    // behind the quote.
    out.append(text, plainFrom, at - plainFrom);
    plainFrom = at + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
        out += escaped;
      }
    }
  }
  // Copies what follows the last escape. After an escape at the very end plainFrom equals the
  // size, which append() accepts and adds nothing.
  out.append(text, plainFrom, std::string::npos);
  out += '"';
}

// Each nested array or object is one more level of recursion, so the stack used grows with the
// depth of the value.
void write(const Json& value, std::string& out) {
  switch (value.type()) {
    case Json::value_t::array: {
      out += '[';
      bool first = true;
      for (const Json& element : value) {
        if (!first) out += ',';
        first = false;
        write(element, out);
      }
      out += ']';
      return;
    }
    case Json::value_t::object: {
      out += '{';
      bool first = true;
      for (auto entry = value.cbegin(); entry != value.cend(); ++entry) {
        if (!first) out += ',';
        first = false;
        writeString(entry.key(), out);
        out += ':';
        write(entry.value(), out);
      }
      out += '}';
      return;
    }
    case Json::value_t::string: writeString(value.get_ref<const std::string&>(), out); return;
    case Json::value_t::number_integer: out += std::to_string(value.get<std::int64_t>()); return;
    // Kept apart from the signed case so that values above the signed 64-bit maximum are written
    // unchanged.
    case Json::value_t::number_unsigned: out += std::to_string(value.get<std::uint64_t>()); return;
    case Json::value_t::boolean: out += value.get<bool>() ? "true" : "false"; return;
    case Json::value_t::null: out += "null"; return;
    case Json::value_t::number_float: {
      const double number = value.get<double>();
      // The library's dump would write null here, and the reader could not tell the bad number
      // from an absent one.
      if (!std::isfinite(number)) throw std::invalid_argument("A number that is not finite cannot be written as JSON.");
      out += doubleToText(number).toStdString();
      return;
    }
    default:
      out += value.dump();
      return;
  }
}

std::string compactText(const Json& value) {
  std::string out;
  // Room for short texts, so that they are built without repeated growth.
  out.reserve(256);
  write(value, out);
  return out;
}

}  // namespace

QString jsonText(const Json& value) { return QString::fromStdString(compactText(value)); }

// Copies the UTF-8 bytes as they are, without the detour through QString's UTF-16.
QByteArray jsonUtf8(const Json& value) {
  const std::string out = compactText(value);
  return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
}

}  // namespace morvado
