// The texts a widget shows in its labels, top to bottom as they were added,
// whole even where an ElidedLabel cuts them; icons left out. For the screens'
// accessors that tests read.
#pragma once

#include <QStringList>

class QWidget;

namespace morvado {

QStringList labelTexts(const QWidget* root);

}  // namespace morvado
