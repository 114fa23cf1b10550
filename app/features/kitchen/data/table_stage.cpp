/*
 * Gives each table stage its label and its ARGB colour; only the billed colour depends on the
 * theme.
 */
#include "features/kitchen/data/table_stage.h"

namespace morvado {

QString tableStageLabel(TableStage stage) {
  switch (stage) {
    case TableStage::vacant:
      return QStringLiteral("Available");
    case TableStage::occupied:
      return QStringLiteral("Running");
    case TableStage::billed:
      return QStringLiteral("Bill printed");
  }
  // Reached only by a value outside the enum. Without a default case the compiler can warn about a
  // new stage.
  return {};
}

QRgb stageColor(TableStage stage, bool dark) {
  switch (stage) {
    case TableStage::vacant:
      return 0xFF38A169;
    case TableStage::occupied:
      return 0xFFED8936;
    case TableStage::billed:
      return dark ? 0xFF9BA3FF : 0xFF1A227F;
  }
  return 0xFF38A169;
}

}  // namespace morvado
