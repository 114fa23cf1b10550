#include "core/widgets/shot_registry.h"

#include <map>

namespace morvado {

namespace {

// Filled while the library's static objects are made, so made on first use.
std::map<QString, ShotRegistry::Factory>& factories() {
  static std::map<QString, ShotRegistry::Factory> registered;
  return registered;
}

}  // namespace

void ShotRegistry::add(const QString& name, Factory factory) { factories()[name] = std::move(factory); }

ShotRegistry::Factory ShotRegistry::find(const QString& name) {
  auto found = factories().find(name);
  return found != factories().end() ? found->second : Factory();
}

QStringList ShotRegistry::names() {
  QStringList list;
  for (const auto& [name, factory] : factories()) list << name;
  return list;
}

}  // namespace morvado
