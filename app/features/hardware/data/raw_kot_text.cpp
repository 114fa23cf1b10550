#include "features/hardware/data/raw_kot_text.h"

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

QStringList wrapKotItemName(const QString& name, int width) {
  QStringList pieces;
  QString rest = name;
  while (rest.size() > width) {
    qsizetype breakAt = rest.lastIndexOf(QLatin1Char(' '), width);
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
  const int itemWidth = static_cast<int>(std::round(charsPerLine * 24.0 / 32));
  const int qtyWidth = charsPerLine - itemWidth;
  EscPosText out;
  out.command(escPosInit()).command(escPosAlign(EscPosAlignment::centre));
  out.command(escPosTextSize(kEscPosDoubleSize)).command(escPosBold(true)).line(title);
  out.command(escPosBold(false)).command(escPosTextSize(kEscPosNormalSize));
  out.line(profile.shopName.isEmpty() ? QStringLiteral("Morvado") : profile.shopName);
  out.command(escPosAlign(EscPosAlignment::left)).rule('=', charsPerLine);
  out.line(QStringLiteral("Date: ") + formatReceiptDate(printedAt) + QStringLiteral("  Time: ") +
           formatReceiptTime(printedAt));
  if (!headerLines.isEmpty()) {
    out.command(escPosBold(true));
    for (const QString& header : headerLines) out.line(header);
    out.command(escPosBold(false));
  }
  out.rule('-', charsPerLine).command(escPosBold(true));
  out.line(padRight(QStringLiteral("Item"), itemWidth) + padLeft(QStringLiteral("Qty"), qtyWidth));
  out.command(escPosBold(false)).rule('-', charsPerLine);
  for (const KotLine& line : lines) {
    const QStringList pieces = wrapKotItemName(line.name, itemWidth);
    out.line(padRight(pieces.front(), itemWidth) + padLeft(formatReceiptQty(line.qty), qtyWidth));
    for (qsizetype i = 1; i < pieces.size(); ++i) out.line(QStringLiteral("  ") + pieces[i]);
  }
  out.rule('=', charsPerLine);
  out.command(buildReceiptCutSequence(kTicketFeedLines, autoCut));
  return out.bytes();
}

}  // namespace morvado
