/*
 * Lays out a kitchen ticket by appending to one EscPosText from top to bottom. Alignment, bold and
 * size are modes that stay on until changed, so each block switches back what it switched on. Item
 * names go one of two ways: text that encodes in the printer's table is wrapped and padded here,
 * other names are left to row().
 */
#include "features/hardware/data/raw_kot_text.h"

#include "features/hardware/data/esc_pos_code_page.h"
#include "features/hardware/data/esc_pos_commands.h"
#include "features/hardware/data/esc_pos_text.h"
#include "features/hardware/data/paper_geometry.h"
#include "features/hardware/data/receipt_texts.h"

#include <cmath>

namespace morvado {

namespace {

// Kitchen tickets always feed this many lines before the cut.
constexpr int kTicketFeedLines = 5;

QString withoutTrailingSpace(QString text) {
  while (!text.isEmpty() && text.back().isSpace()) text.chop(1);
  return text;
}

QString withoutLeadingSpace(const QString& text) {
  qsizetype start = 0;
  while (start < text.size() && text[start].isSpace()) ++start;
  return text.mid(start);
}

}  // namespace

// Cuts the name at the last space that fits and repeats on the rest, so the result has at least
// one piece, even for an empty name. The width must be 1 or more, or the rest would never get
// shorter.
QStringList wrapKotItemName(const QString& name, int width) {
  QStringList pieces;
  QString rest = name;
  while (rest.size() > width) {
    // The search includes index width itself, so a piece may fill the column: "Paneer Butter
    // Masala" at width 13 finds the space at 13 and gives "Paneer Butter", then "Masala".
    qsizetype breakAt = rest.lastIndexOf(QLatin1Char(' '), width);
    // With no space to cut at, the word is split at the full width; a break at -1 would leave the
    // rest unchanged and loop forever.
    if (breakAt <= 0) breakAt = width;
    pieces << withoutTrailingSpace(rest.left(breakAt));
    rest = withoutLeadingSpace(rest.mid(breakAt));
  }
  pieces << rest;
  return pieces;
}

QByteArray formatKot(bool autoCut, const QStringList& headerLines, const std::vector<KotLine>& lines,
                     int paperWidthMm, const ShopProfile& profile, const QString& title, const QDateTime& printedAt) {
  const int charsPerLine = receiptCharsPerLine(paperWidthMm);
  // Three quarters of the line, rounded, with the quantity taking what is left so that both add up
  // to the line: 48 gives 36 and 12, 42 gives 32 and 10.
  const int itemWidth = static_cast<int>(std::round(charsPerLine * 24.0 / 32));
  const int qtyWidth = charsPerLine - itemWidth;
  EscPosText out(paperMmToPixels(paperWidthMm), charsPerLine);
  out.init().align(EscPosAlignment::centre);
  out.textSize(kEscPosDoubleSize).bold(true).line(title);
  out.bold(false).textSize(kEscPosNormalSize);
  out.line(profile.shopName.isEmpty() ? QStringLiteral("Morvado") : profile.shopName);
  out.align(EscPosAlignment::left).rule('=', charsPerLine);
  out.line(QStringLiteral("Date: ") + formatReceiptDate(printedAt) + QStringLiteral("  Time: ") +
           formatReceiptTime(printedAt));
  if (!headerLines.isEmpty()) {
    out.bold(true);
    for (const QString& header : headerLines) out.line(header);
    out.bold(false);
  }
  out.rule('-', charsPerLine).bold(true);
  out.line(padRight(QStringLiteral("Item"), itemWidth) + padLeft(QStringLiteral("Qty"), qtyWidth));
  out.bold(false).rule('-', charsPerLine);
  for (const KotLine& line : lines) {
    // A name the printer's table cannot hold is drawn, wrapped by its drawn width.
    if (!encodeWpc1252(line.name)) {
      out.row({line.name, formatReceiptQty(line.qty)}, {itemWidth, qtyWidth});
      continue;
    }
    const QStringList pieces = wrapKotItemName(line.name, itemWidth);
    out.line(padRight(pieces.front(), itemWidth) + padLeft(formatReceiptQty(line.qty), qtyWidth));
    for (qsizetype i = 1; i < pieces.size(); ++i) out.line(QStringLiteral("  ") + pieces[i]);
  }
  out.rule('=', charsPerLine);
  out.command(buildReceiptCutSequence(kTicketFeedLines, autoCut));
  return out.bytes();
}

}  // namespace morvado
