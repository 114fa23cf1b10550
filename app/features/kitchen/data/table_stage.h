// How far a table's order has got: vacant (no lines), occupied (lines, no bill
// printed since they last changed) or billed, and the colour every table screen
// gives each stage.
//
//   QColor colour = QColor::fromRgba(stageColor(overview.stage(), dark));
#pragma once

#include <QColor>
#include <QString>

namespace morvado {

enum class TableStage { vacant, occupied, billed };

QString tableStageLabel(TableStage stage);  // "Available", "Running", "Bill printed"
QRgb stageColor(TableStage stage, bool dark);

}  // namespace morvado
