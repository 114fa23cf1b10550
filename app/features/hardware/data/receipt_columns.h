// Column widths of the receipt's item table. The item name and the line total
// are always there; quantity, unit price and tax come as the format says. Widths
// share the line by fixed weights and always add up to the whole line.
//
//   rawColumnWidths(48, columns)   // qty and price on: {20, 6, 10, 12}
#pragma once

#include "features/hardware/data/receipt_format_settings.h"

#include <QString>

#include <vector>

namespace morvado {

// Item 16, quantity 5, price 8, tax 6, total 10, for the columns that are on.
std::vector<int> rawColumnWidthShares(const ReceiptColumnSettings& columns);
// Characters per column; the last column takes what the rounding left.
std::vector<int> rawColumnWidths(int charsPerLine, const ReceiptColumnSettings& columns);
// The widths made to hold every amount whole and apart: each amount column at
// least its widest text and a space (only as wide as that when the shares'
// widths would overrun the line), the item column what is left (none at
// worst: names give way, amounts never do).
std::vector<int> fitRawColumnWidths(std::vector<int> widths, const std::vector<int>& widestTexts, int charsPerLine);
// The same widths in points of the PDF receipt's content width.
std::vector<double> receiptColumnWidthsPt(int paperWidthMm, const ReceiptColumnSettings& columns);

}  // namespace morvado
