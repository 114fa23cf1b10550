// The body of each settings section, by its key (settings_catalog.h): the
// features that own the sections register them in app/app/settings_sections.cpp.
// A section with no body shows only its title.
//
//   QWidget* body = container.read(settingsSectionsProvider).build(settings_section::printer, container, parent);
#pragma once

#include "core/providers/provider.h"
#include "core/widgets/section_registry.h"

namespace morvado {

extern const Provider<SectionRegistry> settingsSectionsProvider;

}  // namespace morvado
