// ContainerGone: what a task that owes its caller a value throws when, after
// an await, it finds the container whose services it used gone (the register
// ended meanwhile). A task checks `container.watch()`, taken before its first
// await, after each await before it reads a provider or a service again.
#pragma once

#include <stdexcept>

namespace morvado {

class ContainerGone : public std::runtime_error {
 public:
  ContainerGone() : std::runtime_error("The register ended before this was done.") {}
};

}  // namespace morvado
