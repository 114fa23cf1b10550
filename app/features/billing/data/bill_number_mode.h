// How bill numbers run: `continuous` never restarts, `daily` starts again at 1
// on each new calendar day. Stored by name under `bill_number_mode`.
#pragma once

#include "features/settings/data/stored_enum_names.h"

#include <QString>

#include <optional>

namespace morvado {

enum class BillNumberMode { daily, continuous };

inline constexpr char kBillNumberModeKey[] = "bill_number_mode";

inline constexpr EnumNames<BillNumberMode, 2> kBillNumberModeNames{
    {{BillNumberMode::daily, "daily"}, {BillNumberMode::continuous, "continuous"}}};

// The mode named exactly by the stored text; anything else, or nothing, is continuous.
inline BillNumberMode billNumberModeFromPref(const std::optional<QString>& stored) {
  return valueNamed(stored.value_or(QString()), kBillNumberModeNames, BillNumberMode::continuous);
}

}  // namespace morvado
