#include "core/utils/json_text.h"

#include "core/utils/double_text.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace morvado {

namespace {

void write(const nlohmann::ordered_json& value, std::string& out) {
  switch (value.type()) {
    case nlohmann::ordered_json::value_t::array: {
      out += '[';
      bool first = true;
      for (const nlohmann::ordered_json& element : value) {
        if (!first) out += ',';
        first = false;
        write(element, out);
      }
      out += ']';
      return;
    }
    case nlohmann::ordered_json::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, element] : value.items()) {
        if (!first) out += ',';
        first = false;
        out += nlohmann::ordered_json(key).dump();
        out += ':';
        write(element, out);
      }
      out += '}';
      return;
    }
    case nlohmann::ordered_json::value_t::number_float: {
      const double number = value.get<double>();
      if (!std::isfinite(number)) throw std::invalid_argument("A number that is not finite cannot be written as JSON.");
      out += doubleToText(number).toStdString();
      return;
    }
    default:
      out += value.dump();  // null, booleans, integers and texts with the standard escapes
      return;
  }
}

}  // namespace

QString jsonText(const nlohmann::ordered_json& value) {
  std::string out;
  write(value, out);
  return QString::fromStdString(out);
}

}  // namespace morvado
