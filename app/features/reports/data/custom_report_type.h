// The ten reports of the custom export: seven sales reports over a date range and three master-data lists, with
// what the export dialog shows of each.
#pragma once

#include <QString>

#include <array>
#include <vector>

namespace morvado {

enum class CustomReportType {
  bills,
  billItems,
  dailySales,
  categorySales,
  paymentBreakdown,
  itemSales,
  hsnTax,
  inventory,
  customers,
  categories,
};

struct CustomReportInfo {
  CustomReportType type;
  const char* fileBase;     // "bill_items"
  const char* label;        // "Bill line items"
  const char* description;  // one line under the label
  bool needsDateRange;
  const char* iconKey;  // "list_alt": the dialog picks its icon by it
};

// All ten, in declaration order.
const std::array<CustomReportInfo, 10>& customReportTypes();
const CustomReportInfo& customReportInfo(CustomReportType type);
// The sales reports (the first seven) and the master-data lists, each in declaration order.
std::vector<CustomReportType> dateRangeReportTypes();
std::vector<CustomReportType> masterDataReportTypes();

}  // namespace morvado
