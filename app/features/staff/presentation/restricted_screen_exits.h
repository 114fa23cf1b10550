// Where the restricted screen's ways on lead: the register and the printer
// settings. Both pages stand above staff, so the program supplies them
// (app/app/restricted_screen_exits.cpp).
#pragma once

#include "core/providers/provider.h"

#include <QString>

namespace morvado {

struct RestrictedScreenExits {
  QString billing;
  QString printerSettings;
};

extern const Provider<RestrictedScreenExits> restrictedScreenExitsProvider;

}  // namespace morvado
