// Enumerations kept in the preferences are stored by name and read back by the
// exact, case-sensitive name; a text that names no value gives a fixed default.
//
//   inline constexpr EnumNames<PrintMode, 2> kPrintModeNames{{{PrintMode::strict, "strict"}, {PrintMode::raw, "raw"}}};
//   PrintMode mode = valueNamed(stored, kPrintModeNames, PrintMode::strict);
#pragma once

#include <QString>

#include <array>
#include <cstddef>
#include <utility>

namespace morvado {

// Every value of an enumeration with its stored name, in declaration order.
template <class E, std::size_t N>
using EnumNames = std::array<std::pair<E, const char*>, N>;

template <class E, std::size_t N>
QString nameOf(E value, const EnumNames<E, N>& names) {
  for (const auto& [candidate, name] : names) {
    if (candidate == value) return QString::fromLatin1(name);
  }
  return {};
}

template <class E, std::size_t N>
E valueNamed(const QString& name, const EnumNames<E, N>& names, E fallback) {
  for (const auto& [value, candidate] : names) {
    if (name == QLatin1String(candidate)) return value;
  }
  return fallback;
}

}  // namespace morvado
