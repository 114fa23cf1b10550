// Everything a person cannot read or reach in a shown window, one line per
// fault, each naming the widget's path: a text that does not fit its widget
// (clipped_texts.h), a text cut to "…" whose whole text is not in its tool
// tip, a control cut off by its dialog or page or lying beyond it, a form that
// scrolls sideways, a stray "&" on a button, an icon drawn as its name.
//
//   for (const QString& fault : windowFaults(dialog)) ADD_FAILURE() << fault.toStdString();
#pragma once

#include <QString>

#include <vector>

class QWidget;

namespace morvado::testing {

std::vector<QString> windowFaults(const QWidget* window);

}  // namespace morvado::testing
