// How receipts are sent to the printer: `strict` lays the receipt out as a PDF
// page and sends it as a raster image (any script and the logo print), `raw`
// sends plain ESC/POS text. Stored by name under `print_mode`.
#pragma once

#include "features/settings/data/stored_enum_names.h"

namespace morvado {

enum class PrintMode { strict, raw };

inline constexpr EnumNames<PrintMode, 2> kPrintModeNames{{{PrintMode::strict, "strict"}, {PrintMode::raw, "raw"}}};

}  // namespace morvado
