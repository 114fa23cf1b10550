/*
 * Looks a code up by scanning the table in order and builds the label from that same lookup, so
 * both accept the same codes.
 */
#include "domain/gst_state_codes.h"

namespace morvado {

std::optional<QString> gstStateName(const QString& code) {
  for (const GstState& state : kGstStateNames) {
    if (code == QLatin1String(state.code)) return QString::fromLatin1(state.name);
  }
  return std::nullopt;
}

QString placeOfSupplyLabel(const std::optional<QString>& code) {
  if (!code) return {};
  const std::optional<QString> name = gstStateName(*code);
  return name ? *code + QLatin1Char('-') + *name : QString();
}

}  // namespace morvado
