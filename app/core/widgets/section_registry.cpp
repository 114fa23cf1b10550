/*
 * Looks a section up by walking the list, so with duplicate keys the first entry wins.
 */
#include "core/widgets/section_registry.h"

namespace morvado {

QWidget* SectionRegistry::build(const QString& key, ProviderContainer& container, QWidget* parent) const {
  for (const SectionEntry& entry : entries_) {
    if (entry.key == key) return entry.build(container, parent);
  }
  return nullptr;
}

}  // namespace morvado
