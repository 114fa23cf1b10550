/*
 * Renders one column for a record's text, keeping an absent value distinct from a present null.
 */
#include "core/database/column_value.h"

namespace morvado {

QString columnValueText(bool present, const FieldValue& value) {
  return present ? QStringLiteral("Value(%1)").arg(fieldText(value)) : QStringLiteral("Value.absent()");
}

}  // namespace morvado
