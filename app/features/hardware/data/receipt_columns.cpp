/*
 * Divides a receipt line among the item table's columns. Fixed weights give starting widths in
 * characters, which the text receipt can then adjust to its longest amounts and the PDF can scale
 * to points. Vectors here share one column order: item first, line total last, the optional
 * columns between them.
 */
#include "features/hardware/data/receipt_columns.h"

#include "features/hardware/data/paper_geometry.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace morvado {

std::vector<int> rawColumnWidthShares(const ReceiptColumnSettings& columns) {
  std::vector<int> shares{16};
  if (columns.showQty) shares.push_back(5);
  if (columns.showPrice) shares.push_back(8);
  if (columns.showTax) shares.push_back(6);
  shares.push_back(10);
  return shares;
}

std::vector<int> rawColumnWidths(int charsPerLine, const ReceiptColumnSettings& columns) {
  const std::vector<int> shares = rawColumnWidthShares(columns);
  const int shareSum = std::accumulate(shares.begin(), shares.end(), 0);
  std::vector<int> widths;
  int used = 0;
  for (std::size_t i = 0; i + 1 < shares.size(); ++i) {
    // With all columns on and 48 characters the weights sum to 45, so the widths are 17, 5, 9 and
    // 6, and the total column takes the remaining 11.
    const int width = static_cast<int>(std::round(double(charsPerLine) * shares[i] / shareSum));
    widths.push_back(width);
    used += width;
  }
  widths.push_back(charsPerLine - used);
  return widths;
}

std::vector<int> fitRawColumnWidths(std::vector<int> widths, const std::vector<int>& widestTexts, int charsPerLine) {
  // A column with no measured text counts as zero wide.
  const auto widest = [&](std::size_t i) { return i < widestTexts.size() ? widestTexts[i] : 0; };
  const auto amountsWidth = [&](const std::vector<int>& candidate) {
    return std::accumulate(candidate.begin() + 1, candidate.end(), 0);
  };
  // The sums below start at the second element, so an empty vector must leave here.
  if (widths.empty()) return widths;
  // Each amount with a space before it, so no two run together; the shares' widths where they are wider.
  std::vector<int> fitted = widths;
  // For widths {13, 4, 7, 8} on 32 characters and widest amounts 3, 9 and 10, the amount columns
  // become 4, 10 and 11, leaving 7 for the item.
  for (std::size_t i = 1; i < fitted.size(); ++i) fitted[i] = std::max(widths[i], widest(i) + 1);
  if (amountsWidth(fitted) > charsPerLine) {
    // Too wide for the line: each amount column only as wide as it needs, with its space, or at last without.
    for (std::size_t i = 1; i < fitted.size(); ++i) fitted[i] = widest(i) + 1;
    if (amountsWidth(fitted) > charsPerLine) {
      for (std::size_t i = 1; i < fitted.size(); ++i) fitted[i] = std::max(1, widest(i));
    }
  }
  // When the amounts alone exceed the line, this is zero and the widths add up to more than
  // charsPerLine.
  fitted.front() = std::max(0, charsPerLine - amountsWidth(fitted));
  return fitted;
}

std::vector<double> receiptColumnWidthsPt(int paperWidthMm, const ReceiptColumnSettings& columns) {
  const int charsPerLine = receiptCharsPerLine(paperWidthMm);
  const double pointsPerChar = receiptContentWidthPt(paperWidthMm) / charsPerLine;
  std::vector<double> widths;
  for (const int width : rawColumnWidths(charsPerLine, columns)) widths.push_back(width * pointsPerChar);
  return widths;
}

}  // namespace morvado
