// The two-digit GST state codes and their names, in the order the state
// pickers show them (25 and 28 are retired codes and not in the list).
#pragma once

#include <QString>

#include <array>
#include <optional>

namespace morvado {

struct GstState {
  const char* code;
  const char* name;
};

inline constexpr std::array<GstState, 37> kGstStateNames{{
    {"01", "Jammu and Kashmir"},
    {"02", "Himachal Pradesh"},
    {"03", "Punjab"},
    {"04", "Chandigarh"},
    {"05", "Uttarakhand"},
    {"06", "Haryana"},
    {"07", "Delhi"},
    {"08", "Rajasthan"},
    {"09", "Uttar Pradesh"},
    {"10", "Bihar"},
    {"11", "Sikkim"},
    {"12", "Arunachal Pradesh"},
    {"13", "Nagaland"},
    {"14", "Manipur"},
    {"15", "Mizoram"},
    {"16", "Tripura"},
    {"17", "Meghalaya"},
    {"18", "Assam"},
    {"19", "West Bengal"},
    {"20", "Jharkhand"},
    {"21", "Odisha"},
    {"22", "Chhattisgarh"},
    {"23", "Madhya Pradesh"},
    {"24", "Gujarat"},
    {"26", "Dadra and Nagar Haveli and Daman and Diu"},
    {"27", "Maharashtra"},
    {"29", "Karnataka"},
    {"30", "Goa"},
    {"31", "Lakshadweep"},
    {"32", "Kerala"},
    {"33", "Tamil Nadu"},
    {"34", "Puducherry"},
    {"35", "Andaman and Nicobar Islands"},
    {"36", "Telangana"},
    {"37", "Andhra Pradesh"},
    {"38", "Ladakh"},
    {"97", "Other Territory"},
}};

// The state's name when `code` is exactly one of the codes (no trimming).
std::optional<QString> gstStateName(const QString& code);

// "33-Tamil Nadu" for a known code; empty for none or an unknown one.
QString placeOfSupplyLabel(const std::optional<QString>& code);

}  // namespace morvado
