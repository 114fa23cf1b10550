/*
 * Builds the inventory tab and the payments and top items tab. The two build functions at the end
 * return a page at once and give each ReportArea a query task with a function that turns its
 * result into widgets. Those content functions do no reading of their own: they work from the
 * result and the tab context, which carries palette, currency symbol and layout. The stock figures
 * are read without the date range, while payments and top items are limited to it.
 */
#include "core/utils/currency.h"
#include "core/widgets/material_icon.h"
#include "domain/sell_unit.h"
#include "features/inventory/data/stock_status.h"
#include "features/reports/data/bill_storage_queries.h"
#include "features/reports/presentation/report_area.h"
#include "features/reports/presentation/report_tabs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

namespace morvado {

namespace {

// Joins the results of two queries, since the inventory area loads a single value.
struct InventorySummary {
  InventoryTotals totals;
  std::vector<Item> lowestStockItems;
};

// The reads run one after the other, and an exception from either ends the task, so the tab never
// gets totals without the list.
Task<InventorySummary> inventorySummary(DatabaseExecutor reports) {
  InventorySummary summary;
  summary.totals = co_await BillStorageQueries::inventoryTotals(reports);
  summary.lowestStockItems = co_await BillStorageQueries::itemsLowestStock(reports);
  co_return summary;
}

// An invalid colour, as {} gives, means the palette's accent. The kpiLabel property and the
// value's object name let a tile and its figure be looked up from outside.
QWidget* stockTile(const ReportPalette& palette, const QString& label, const QString& value, const QString& icon,
                   QColor color, QWidget* parent) {
  auto* tile = new ReportCard(palette, {}, parent);
  tile->setProperty("kpiLabel", label);
  auto* glyph = new MaterialIcon(icon, 28, IconStyle::outlined, tile);
  glyph->setColor(color.isValid() ? color : palette.accent);
  tile->body()->addWidget(glyph);
  tile->body()->addSpacing(8);
  tile->body()->addWidget(reportLabel(label, 14, 400, palette.secondary, tile));
  QLabel* shown = reportLabel(value, 24, 700, palette.text, tile);
  shown->setObjectName(QStringLiteral("reportKpiValue"));
  tile->body()->addWidget(shown);
  return tile;
}

QWidget* inventoryContent(const ReportTabContext& context, const InventorySummary& summary) {
  const ReportPalette& palette = context.palette;
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(24);
  auto* tiles = new QWidget(page);
  auto* grid = new QGridLayout(tiles);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(context.compact ? 12 : 16);
  // Four tiles make one row, or two rows of two when compact: tile 3 then lands in row 1, column
  // 1. The equal stretch below keeps the columns the same width whatever the figures' lengths.
  const int columns = context.compact ? 2 : 4;
  QWidget* shown[] = {
      stockTile(palette, QStringLiteral("Total Items"), QString::number(summary.totals.totalItems),
                QStringLiteral("inventory_2"), {}, tiles),
      stockTile(palette, QStringLiteral("Low Stock"), QString::number(summary.totals.lowStockCount),
                QStringLiteral("warning"), ReportPalette::warning, tiles),
      stockTile(palette, QStringLiteral("Out of Stock"), QString::number(summary.totals.outOfStockCount),
                QStringLiteral("error"), ReportPalette::bad, tiles),
      stockTile(palette, QStringLiteral("Total Valuation"),
                formatCurrencyAmount(context.symbol, summary.totals.totalValuation.rupees()),
                QStringLiteral("payments"), QColor(0x4C, 0xAF, 0x50), tiles),
  };
  for (int i = 0; i < 4; ++i) grid->addWidget(shown[i], i / columns, i % columns);
  for (int c = 0; c < columns; ++c) grid->setColumnStretch(c, 1);
  column->addWidget(tiles);

  auto* card = new ReportCard(palette, QStringLiteral("Critical Stock Items"), page);
  // Only items that are out or low: a well-stocked item among the lowest has no badge to wear.
  std::vector<std::vector<ReportCell>> rows;
  for (const Item& item : summary.lowestStockItems) {
    // Out of stock is tested first and decides the badge, so an item that also passes the low test
    // reads "Out of Stock".
    const bool out = isOutOfStock(item);
    if (!out && !isLowStock(item)) continue;
    const QColor status = stockStatusColor(item, context.dark);
    rows.push_back({{item.name, 600},
                    {formatAvailableStock(item), 700, status},
                    {formatCurrencyAmount(context.symbol, item.price)},
                    {out ? QStringLiteral("Out of Stock") : QStringLiteral("Low Stock"), 700, status,
                     out ? ReportPalette::bad : ReportPalette::warning}});
  }
  // Tests the filtered rows, not the query's list, so the message appears both when there are no
  // items and when the lowest ones are still well stocked.
  if (rows.empty()) {
    QLabel* fine = reportLabel(QStringLiteral("All items are sufficiently stocked!"), 13, 400, palette.secondary, card);
    fine->setObjectName(QStringLiteral("reportsStockedEnough"));
    card->body()->addWidget(fine);
  } else {
    card->body()->addWidget(reportTable(palette,
                                        {QStringLiteral("Item Name"), QStringLiteral("Current Stock"),
                                         QStringLiteral("Price"), QStringLiteral("Status")},
                                        rows, 48, card));
  }
  column->addWidget(card);
  column->addStretch();
  return page;
}

// Takes the list by value because it sorts it, while the caller's result is const. The shares are
// of the sum of the modes listed here, so they need no separate total.
QWidget* paymentBreakdown(const ReportTabContext& context, std::vector<TenderTotal> modes) {
  const ReportPalette& palette = context.palette;
  if (modes.empty()) return reportLabel(QStringLiteral("No payments in selected period"), 13, 400, palette.secondary);
  Money grand;
  for (const TenderTotal& mode : modes) grand += mode.total;
  // Largest total first, written with the less-than operator alone. The stable sort keeps modes
  // with equal totals in the order the query gave them.
  std::stable_sort(modes.begin(), modes.end(), [](const TenderTotal& a, const TenderTotal& b) { return b.total < a.total; });
  auto* list = new QWidget;
  auto* column = new QVBoxLayout(list);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);
  for (const TenderTotal& mode : modes) {
    auto* block = new QWidget(list);
    block->setObjectName(QStringLiteral("paymentModeRow"));
    auto* rows = new QVBoxLayout(block);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    auto* head = new QHBoxLayout;
    head->addWidget(reportLabel(mode.paymentMode, 14, 600, palette.text, block), 1);
    head->addWidget(reportLabel(QStringLiteral("%1 bills · %2").arg(mode.count).arg(
                                    formatCurrencyAmount(context.symbol, mode.total.rupees())),
                                13, 400, palette.secondary, block));
    rows->addLayout(head);
    // A grand total of zero or less gives a share of 0 instead of a division by zero or a share
    // with its sign turned round.
    const double share = grand > Money() ? mode.total.rupees() / grand.rupees() : 0;
    auto* bar = new QProgressBar(block);
    bar->setTextVisible(false);
    // A thousand steps let the bar show tenths of a percent: 300 out of 1200 is a share of 0.25
    // and a value of 250.
    bar->setRange(0, 1000);
    // A negative total can push a share outside 0 to 1: with 1200 and -200 the grand total is 1000
    // and the shares are 1.2 and -0.2. QProgressBar ignores a value outside its range, so the
    // clamp is what fills or empties the bar here.
    bar->setValue(static_cast<int>(std::clamp(share, 0.0, 1.0) * 1000));
    bar->setFixedHeight(8);
    QColor track = context.dark ? QColor(255, 255, 255) : QColor(0, 0, 0);
    track.setAlphaF(0.12);
    // The track is named with HexArgb to keep its 12% alpha; plain name() would drop it and paint
    // solid white or black. The accent is used without alpha.
    bar->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 4px; } "
                                      "QProgressBar::chunk { background: %2; border-radius: 4px; }")
                           .arg(track.name(QColor::HexArgb), palette.accent.name()));
    rows->addWidget(bar);
    // The text is worked out from the amounts, not from the clamped share that sets the bar.
    QLabel* shareLabel = reportLabel(reportShareText(mode.total.rupees(), grand.rupees()) + QStringLiteral(" of sales"),
                                     11, 400, palette.secondary, block);
    shareLabel->setObjectName(QStringLiteral("paymentModeShare"));
    rows->addWidget(shareLabel);
    column->addWidget(block);
  }
  return list;
}

// Numbers the rows in the order they arrive, starting at 1, and does no sorting, so the ranking
// rests on the query's order.
QWidget* topItemsTable(const ReportTabContext& context, const std::vector<TopItemSalesRow>& rows) {
  if (rows.empty()) return reportLabel(QStringLiteral("No item sales in selected period"), 13, 400, context.palette.secondary);
  std::vector<std::vector<ReportCell>> cells;
  int position = 0;
  for (const TopItemSalesRow& row : rows) {
    cells.push_back({{QString::number(++position)},
                     {row.itemName, 600},
                     {trimmedQuantityText(row.totalQuantity)},
                     {formatCurrencyAmount(context.symbol, row.revenue.rupees()), 700}});
  }
  return reportTable(context.palette,
                     {QStringLiteral("#"), QStringLiteral("Item"), QStringLiteral("Qty sold"), QStringLiteral("Revenue")},
                     cells, 40);
}

}  // namespace

QWidget* buildInventoryTab(const ReportTabContext& context) {
  auto* area = new ReportArea(QStringLiteral("inventoryArea"));
  // The context is captured by value because the content is built when the read finishes, after
  // this function has returned and the caller's reference may be gone.
  area->load<InventorySummary>(inventorySummary(context.reports),
                               [context](const InventorySummary& summary) { return inventoryContent(context, summary); });
  return area;
}

// Each card has its own area and its own query, so payments and top items are loaded separately
// and one can be changed without the other. The cards are in place before any figures arrive.
QWidget* buildPaymentsAndItemsTab(const ReportTabContext& context) {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(24);
  auto* payments = new ReportCard(context.palette, QStringLiteral("Payment mode breakdown"), page);
  auto* paymentArea = new ReportArea(QStringLiteral("paymentsArea"), payments);
  paymentArea->load<std::vector<TenderTotal>>(BillStorageQueries::tenderBreakdown(context.reports, context.range),
                                              [context](const std::vector<TenderTotal>& modes) {
                                                return paymentBreakdown(context, modes);
                                              });
  payments->body()->addWidget(paymentArea);
  column->addWidget(payments);
  auto* top = new ReportCard(context.palette, QStringLiteral("Top selling items"), page);
  auto* topArea = new ReportArea(QStringLiteral("topItemsArea"), top);
  // The 15 is the number of items asked for; a range with fewer items sold simply gives a shorter
  // table.
  topArea->load<std::vector<TopItemSalesRow>>(BillStorageQueries::topItemsByRevenue(context.reports, context.range, 15),
                                              [context](const std::vector<TopItemSalesRow>& rows) {
                                                return topItemsTable(context, rows);
                                              });
  top->body()->addWidget(topArea);
  column->addWidget(top);
  // Takes up the spare height, so the cards stay together at the top of a tall page.
  column->addStretch();
  return page;
}

}  // namespace morvado
