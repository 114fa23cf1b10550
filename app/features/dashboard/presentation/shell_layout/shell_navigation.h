// The shell's navigation entries and the rules that tie them to locations.
// With the customer module hidden its entry is absent and the later ones
// move down by one.
#pragma once

#include "core/onboarding/spotlight_tour.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace morvado {

struct ShellEntry {
  AppModuleId module;
  QString labelKey;  // AppStrings key
  QString route;
  QString icon;      // outlined when not selected, rounded when selected
};

std::vector<ShellEntry> shellEntries(bool customersVisible);
QStringList shellRoutes(bool customersVisible);

// The highlighted entry for a location (its path, without the query).
int indexForLocation(const QString& location, bool customersVisible);

// Where choosing entry `index` goes from `currentLocation`; empty for nothing
// (an index past the list, or the entry's own page already showing).
QString destinationFor(int index, const QString& currentLocation, bool customersVisible, bool tablesVisible);

}  // namespace morvado
