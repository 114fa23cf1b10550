// The rows of the sales figures (BillStorageQueries): amounts in whole paise, quantities to the thousandth of
// their unit (1.5 kg stays 1.5).
#pragma once

#include "domain/money.h"

#include <QDate>
#include <QString>

#include <cstdint>

namespace morvado {

// One local calendar day with at least one counted bill.
struct DayRevenue {
  QDate date;
  Money totalRevenue;

  bool operator==(const DayRevenue&) const = default;
};

struct RevenueAndCount {
  std::int64_t billCount = 0;
  Money totalRevenue;

  bool operator==(const RevenueAndCount&) const = default;
};

// One line name: lines are grouped by the name stored on them, custom lines included.
struct TopItemSalesRow {
  QString itemName;
  double totalQuantity = 0;
  Money revenue;

  bool operator==(const TopItemSalesRow&) const = default;
};

// One payment mode, trimmed; bills without a mode are in no tender.
struct TenderTotal {
  QString paymentMode;
  std::int64_t count = 0;
  Money total;

  bool operator==(const TenderTotal&) const = default;
};

struct CategorySales {
  QString categoryName;
  Money totalRevenue;

  bool operator==(const CategorySales&) const = default;
};

// One HSN code ("Unassigned" for lines without one), valued as the GST returns value lines: net of the bill
// discount, the taxable value without the tax inside the line totals.
struct HsnSummaryRow {
  QString hsnCode;
  double totalQuantity = 0;
  Money totalTaxableValue;
  Money totalTaxAmount;
  Money finalTotal;       // taxable value plus tax
  double taxPercent = 0;  // the plain average of its lines' rates

  bool operator==(const HsnSummaryRow&) const = default;
};

}  // namespace morvado
