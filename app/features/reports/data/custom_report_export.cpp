/*
 * Turns the sales, items, customers and categories of the database into CSV text, one function per
 * report. Control runs from buildSelected or buildCsv through readInSnapshot into csvOf, which
 * picks the function by report type and runs it on the session it was given. The sales functions
 * mostly format rows that BillReads has already summed, while the bill lines and the master-data
 * lists run their own SQL. In each of them the header list and the fields of addRow are matched by
 * position alone, so a column has to be added, moved or removed in both.
 */
#include "features/reports/data/custom_report_export.h"

#include "core/database/read_snapshot.h"
#include "domain/report_csv.h"
#include "features/billing/data/bill_repository.h"
#include "features/reports/data/bill_reads.h"
#include "features/reports/data/gst_hsn_export.h"
#include "features/reports/data/report_values.h"

#include <algorithm>

namespace morvado {

namespace {

using Csv = ReportCsv;

// The largest number the item report asks for: every line name of any range.
constexpr int kEveryItem = 100000;

// Converts the instant to the given zone before formatting, so the zone the QDateTime arrives with
// does not matter: 18:30 UTC on 31 December reads "00:00" on 1 January at +05:30. Seconds are cut
// off, not rounded, so 10:15:59 gives "10:15".
QString localMinute(const QDateTime& time, const QTimeZone& zone) {
  return time.toTimeZone(zone).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// Takes seconds since the epoch. The zone decides the day: 1735669800 is still 2024-12-31 in UTC
// but already 2025-01-01 at +05:30.
QString localDate(std::int64_t seconds, const QTimeZone& zone) {
  return QDateTime::fromSecsSinceEpoch(seconds, zone).toString(QStringLiteral("yyyy-MM-dd"));
}

Csv::Field yesNo(bool value) { return Csv::word(value ? QStringLiteral("yes") : QStringLiteral("no")); }

QString billsCsv(SqliteSession& session, const ReportRange& range) {
  Csv csv({QStringLiteral("Bill_ID"), QStringLiteral("Bill_Number"), QStringLiteral("Date"), QStringLiteral("Total"),
           QStringLiteral("Tax"), QStringLiteral("Discount"), QStringLiteral("Payment_Mode"),
           QStringLiteral("Customer"), QStringLiteral("Phone"), QStringLiteral("Modified"), QStringLiteral("Status"),
           QStringLiteral("Void_Reason"), QStringLiteral("Staff"), QStringLiteral("Order_Type"),
           QStringLiteral("Table")});
  for (const Bill& bill : BillReads::billsInDateRange(session, range)) {
    // The status must equal kVoidedBillStatus exactly; a bill with any other status is written as
    // "active".
    const bool voided = bill.status == QString::fromLatin1(kVoidedBillStatus);
    // A bill without a number of its own shows its id in both of the first two columns, so a bill
    // with id 57 gives 57 and 57. Stored strings go through Csv::text, while strings made here,
    // such as dates and "VOID", go through Csv::word. Amounts are turned from rupees into Money
    // before they are written.
    csv.addRow({Csv::integer(bill.id), Csv::integer(bill.billNumber.value_or(bill.id)),
                Csv::word(localMinute(bill.billDateTime, range.zone())),
                Csv::money(Money::fromRupees(bill.totalAmount)), Csv::money(Money::fromRupees(bill.taxAmount)),
                Csv::money(Money::fromRupees(bill.discountAmount)), Csv::text(bill.paymentMode),
                Csv::text(bill.customerName), Csv::text(bill.customerPhone), yesNo(bill.isModified),
                Csv::word(voided ? QStringLiteral("VOID") : QStringLiteral("active")), Csv::text(bill.voidReason),
                Csv::text(bill.staffName), Csv::text(bill.orderType), Csv::text(bill.tableLabel)});
  }
  return csv.text();
}

QString billItemsCsv(SqliteSession& session, const ReportRange& range) {
  Csv csv({QStringLiteral("Bill_ID"), QStringLiteral("Date"), QStringLiteral("Item"), QStringLiteral("Price"),
           QStringLiteral("Qty"), QStringLiteral("Tax_Pct"), QStringLiteral("Discount_Pct"),
           QStringLiteral("Discount_Amount"), QStringLiteral("HSN"), QStringLiteral("Line_Total")});
  // The aliases in the select list are needed by the ORDER BY, which is appended after the union
  // and sorts its combined result by output column names. Bills come newest first, the higher id
  // first within one second, and the lines of a bill by their own id.
  forEachRow(
      session,
      countedLinesUnion(QStringLiteral("b.id AS bill_id, b.bill_date_time AS bill_time, l.id AS line_id, "
                                       "l.item_name, l.item_price, l.quantity, l.tax_percent, "
                                       "l.discount_percent, l.discount_amount, l.hsn_code, l.total")) +
          QStringLiteral(" ORDER BY bill_time DESC, bill_id DESC, line_id"),
      rangeArguments(range), [&](std::vector<SqlValue>& row) {
        // The indexes follow the select list above. row[2] is line_id, which is read only for the
        // sorting and has no column in the file, so the item name is row[3]. row[1] holds epoch
        // seconds, which localMinute shows in the range's zone.
        csv.addRow({Csv::integer(integerValue(row[0])),
                    Csv::word(localMinute(QDateTime::fromSecsSinceEpoch(integerValue(row[1])), range.zone())),
                    Csv::text(textValue(row[3])), Csv::money(moneyValue(row[4])), Csv::quantity(realValue(row[5])),
                    Csv::twoDecimals(realValue(row[6])), Csv::twoDecimals(realValue(row[7])),
                    Csv::money(moneyValue(row[8])), Csv::text(textValue(row[9])), Csv::money(moneyValue(row[10]))});
      });
  return csv.text();
}

QString dailySalesCsv(SqliteSession& session, const ReportRange& range) {
  Csv csv({QStringLiteral("Date"), QStringLiteral("Revenue")});
  for (const DayRevenue& day : BillReads::dateWiseRevenue(session, range)) {
    csv.addRow({Csv::word(day.date.toString(QStringLiteral("yyyy-MM-dd"))), Csv::money(day.totalRevenue)});
  }
  return csv.text();
}

QString categorySalesCsv(SqliteSession& session, const ReportRange& range) {
  std::vector<CategorySales> rows = BillReads::categoryWiseSales(session, range);
  // The rows are put in descending order of revenue here, on the local copy. The sort is stable,
  // so categories with equal revenue keep the order in which categoryWiseSales gave them.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const CategorySales& a, const CategorySales& b) { return a.totalRevenue > b.totalRevenue; });
  Csv csv({QStringLiteral("Category"), QStringLiteral("Revenue")});
  for (const CategorySales& row : rows) csv.addRow({Csv::text(row.categoryName), Csv::money(row.totalRevenue)});
  return csv.text();
}

QString paymentBreakdownCsv(SqliteSession& session, const ReportRange& range) {
  Csv csv({QStringLiteral("Payment_Mode"), QStringLiteral("Bill_Count"), QStringLiteral("Total")});
  // Bills with a blank payment mode belong to no tender, so the totals of this report can add up
  // to less than those of the daily sales report for the same range.
  for (const TenderTotal& tender : BillReads::tenderBreakdown(session, range)) {
    csv.addRow({Csv::text(tender.paymentMode), Csv::integer(tender.count), Csv::money(tender.total)});
  }
  return csv.text();
}

QString itemSalesCsv(SqliteSession& session, const ReportRange& range) {
  Csv csv({QStringLiteral("Item"), QStringLiteral("Quantity_Sold"), QStringLiteral("Revenue")});
  for (const TopItemSalesRow& row : BillReads::topItemsByRevenue(session, range, kEveryItem)) {
    csv.addRow({Csv::text(row.itemName), Csv::quantity(row.totalQuantity), Csv::money(row.revenue)});
  }
  return csv.text();
}

QString inventoryCsv(SqliteSession& session) {
  Csv csv({QStringLiteral("Name"), QStringLiteral("Code"), QStringLiteral("Category"), QStringLiteral("Price"),
           QStringLiteral("Stock"), QStringLiteral("Unlimited_Stock"), QStringLiteral("Tax_Pct"), QStringLiteral("HSN"),
           QStringLiteral("Discount_Pct"), QStringLiteral("Discount_Amount")});
  // The LEFT JOIN keeps items whose category is missing; an inner join would drop them from the
  // list. Their c.name is NULL, which textValue gives as an empty optional, and the row then says
  // "Uncategorized". Only active items are listed, and the statement has no parameters, hence the
  // empty argument list.
  forEachRow(
      session,
      QStringLiteral("SELECT i.name, i.code, c.name, i.price, i.stock_qty, i.unlimited_stock, i.tax_percent, "
                     "i.hsn_code, i.discount_percent, i.discount_amount FROM items i "
                     "LEFT JOIN categories c ON c.id = i.category_id WHERE i.is_active = 1 ORDER BY i.id"),
      {}, [&csv](std::vector<SqlValue>& row) {
        csv.addRow({Csv::text(textValue(row[0])), Csv::text(textValue(row[1])),
                    Csv::text(textValue(row[2]).value_or(QStringLiteral("Uncategorized"))),
                    Csv::money(moneyValue(row[3])), Csv::quantity(realValue(row[4])), yesNo(integerValue(row[5]) != 0),
                    Csv::twoDecimals(realValue(row[6])), Csv::text(textValue(row[7])),
                    Csv::twoDecimals(realValue(row[8])), Csv::money(moneyValue(row[9]))});
      });
  return csv.text();
}

QString customersCsv(SqliteSession& session, const QTimeZone& zone) {
  Csv csv({QStringLiteral("Name"), QStringLiteral("Phone"), QStringLiteral("Email"), QStringLiteral("Address"),
           QStringLiteral("Total_Spend"), QStringLiteral("Visit_Count"), QStringLiteral("Created"),
           QStringLiteral("Notes")});
  // Sorting by id after name gives customers who share a name a fixed order, so two exports of
  // unchanged data list them alike. The time zone is needed only for the Created column.
  forEachRow(
      session,
      QStringLiteral("SELECT name, phone, email, address, total_spend, visit_count, created_at, notes "
                     "FROM customers ORDER BY name, id"),
      {}, [&](std::vector<SqlValue>& row) {
        csv.addRow({Csv::text(textValue(row[0])), Csv::text(textValue(row[1])), Csv::text(textValue(row[2])),
                    Csv::text(textValue(row[3])), Csv::money(moneyValue(row[4])), Csv::integer(integerValue(row[5])),
                    Csv::word(localDate(integerValue(row[6]), zone)), Csv::text(textValue(row[7]))});
      });
  return csv.text();
}

QString categoriesCsv(SqliteSession& session, const QTimeZone& zone) {
  Csv csv({QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Active"), QStringLiteral("Created")});
  forEachRow(session, QStringLiteral("SELECT id, name, is_active, created_at FROM categories ORDER BY name, id"), {},
             [&](std::vector<SqlValue>& row) {
               csv.addRow({Csv::integer(integerValue(row[0])), Csv::text(textValue(row[1])),
                           yesNo(integerValue(row[2]) != 0), Csv::word(localDate(integerValue(row[3]), zone))});
             });
  return csv.text();
}

}  // namespace

// Runs synchronously on the given session, so calls that share a session inside one snapshot see
// the same data. The inventory ignores the range, and the customer and category lists use only its
// time zone. The HSN report borrows the CSV writer of the GST export, so both give the same text
// for the same rows. The switch has no default: a new report type needs its own case, or it falls
// through to the empty string at the end.
QString CustomReportExport::csvOf(SqliteSession& session, CustomReportType type, const ReportRange& range) {
  switch (type) {
    case CustomReportType::bills:
      return billsCsv(session, range);
    case CustomReportType::billItems:
      return billItemsCsv(session, range);
    case CustomReportType::dailySales:
      return dailySalesCsv(session, range);
    case CustomReportType::categorySales:
      return categorySalesCsv(session, range);
    case CustomReportType::paymentBreakdown:
      return paymentBreakdownCsv(session, range);
    case CustomReportType::itemSales:
      return itemSalesCsv(session, range);
    case CustomReportType::hsnTax:
      return GstCsvExport::csvOf(BillReads::hsnSummaryInRange(session, range));
    case CustomReportType::inventory:
      return inventoryCsv(session);
    case CustomReportType::customers:
      return customersCsv(session, range.zone());
    case CustomReportType::categories:
      return categoriesCsv(session, range.zone());
  }
  return {};
}

Task<std::vector<BuiltReport>> CustomReportExport::buildSelected(DatabaseExecutor executor,
                                                                 std::set<CustomReportType> chosen, ReportRange range,
                                                                 QDate today) {
  // The lambda owns the chosen set and copies of the range and the date, because this function's
  // parameters are gone once it has returned its Task. All reports are built in this one call, so
  // an exception from one of them discards those already finished.
  return readInSnapshot<std::vector<BuiltReport>>(
      std::move(executor), [chosen = std::move(chosen), range, today](SqliteSession& session) {
        std::vector<BuiltReport> reports;
        // Walking the table instead of the chosen set ties the order of the files to
        // customReportTypes().
        for (const CustomReportInfo& info : customReportTypes()) {
          if (!chosen.contains(info.type)) continue;
          reports.push_back(
              {csvOf(session, info.type, range), fileBaseName(info.type, range, today) + QStringLiteral(".csv")});
        }
        return reports;
      });
}

Task<QString> CustomReportExport::buildCsv(DatabaseExecutor executor, CustomReportType type, ReportRange range) {
  return readInSnapshot<QString>(std::move(executor),
                                 [type, range](SqliteSession& session) { return csvOf(session, type, range); });
}

QString CustomReportExport::fileBaseName(CustomReportType type, const ReportRange& range, QDate today) {
  const CustomReportInfo& info = customReportInfo(type);
  // For 1 to 31 January 2025 the bills report gives "bills_20250101_20250131"; the inventory built
  // on 3 February 2025 gives "inventory_20250203", whatever the range.
  const QString stamp = info.needsDateRange ? range.dateStamp() : today.toString(QStringLiteral("yyyyMMdd"));
  return QString::fromLatin1(info.fileBase) + u'_' + stamp;
}

// The stamp is that of the range even if only master-data lists were chosen, although the files
// inside then carry today's date.
QString CustomReportExport::multiExportZipName(const ReportRange& range) {
  return QStringLiteral("custom_reports_") + range.dateStamp() + QStringLiteral(".zip");
}

}  // namespace morvado
