// What the pictures of the register's quick entry and scan panels are drawn
// over: the retail sample catalogue, and for scan mode a few lines in the cart.
//
//   const ShotRegistration kShot{"scan-mode", [](ProviderContainer& c, const ShotOptions&) {
//     return panelOverSampleCatalogue(c, {.linesInCart = 3}, [&c](QWidget* holder) { return makePanel(c, holder); });
//   }};
#pragma once

#include "core/providers/provider_container.h"
#include "core/widgets/shot_registry.h"

#include <QWidget>

#include <functional>

namespace morvado {

struct SamplePanelOptions {
  int linesInCart = 0;
};

// The panel is made inside the holder once the sample is written, so it reads it at its start.
ShotSubject panelOverSampleCatalogue(ProviderContainer& container, SamplePanelOptions options,
                                     std::function<QWidget*(QWidget* holder)> makePanel);

}  // namespace morvado
