/*
 * Holds the one table that describes the custom reports, and answers lookups and filtered lists
 * from it. customReportInfo finds a report by its position, while the two list functions filter on
 * needsDateRange and keep the table's order.
 */
#include "features/reports/data/custom_report_type.h"

namespace morvado {

namespace {

std::vector<CustomReportType> reportTypesWithRange(bool needsDateRange) {
  std::vector<CustomReportType> types;
  for (const CustomReportInfo& info : customReportTypes()) {
    if (info.needsDateRange == needsDateRange) types.push_back(info.type);
  }
  return types;
}

}  // namespace

const std::array<CustomReportInfo, 10>& customReportTypes() {
  // The entries must stand in the order of the CustomReportType enumerators, because
  // customReportInfo uses the enumerator's value as the index. The table is built on the first
  // call and lives until the program ends, so references to its entries stay valid.
  static const std::array<CustomReportInfo, 10> kTypes{{
      {CustomReportType::bills, "bills", "Bills", "Bill ID, date, totals, payment mode, customer", true,
       "receipt_long"},
      {CustomReportType::billItems, "bill_items", "Bill line items", "Every sold line with qty, price, tax, and HSN",
       true, "list_alt"},
      {CustomReportType::dailySales, "daily_sales", "Daily sales", "Revenue per day in the selected range", true,
       "show_chart"},
      {CustomReportType::categorySales, "category_sales", "Category sales", "Revenue grouped by product category", true,
       "category"},
      {CustomReportType::paymentBreakdown, "payment_breakdown", "Payment breakdown",
       "Totals and bill counts by payment mode", true, "payments"},
      {CustomReportType::itemSales, "item_sales", "Item-wise sales", "Quantity sold and revenue per item", true,
       "inventory_2"},
      {CustomReportType::hsnTax, "hsn_tax", "HSN / GST summary", "Taxable value and tax by HSN code", true,
       "account_balance"},
      {CustomReportType::inventory, "inventory", "Inventory", "All active items with stock, price, and tax", false,
       "warehouse"},
      {CustomReportType::customers, "customers", "Customers", "Customer list with spend and visit counts", false,
       "people"},
      {CustomReportType::categories, "categories", "Categories", "Product category master list", false, "folder"},
  }};
  return kTypes;
}

// For hsnTax, the seventh enumerator, the index is 6 and the entry is "hsn_tax". The index is not
// checked, so the type must be one of the declared enumerators.
const CustomReportInfo& customReportInfo(CustomReportType type) {
  return customReportTypes()[static_cast<std::size_t>(type)];
}

std::vector<CustomReportType> dateRangeReportTypes() { return reportTypesWithRange(true); }

std::vector<CustomReportType> masterDataReportTypes() { return reportTypesWithRange(false); }

}  // namespace morvado
