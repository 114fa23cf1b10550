/*
 * Builds a short test page in one pass: a large centred title with the paper width, then plain
 * left-aligned details, a rule, and the feed and cut.
 */
#include "features/hardware/data/raw_test_page.h"

#include "features/hardware/data/esc_pos_commands.h"
#include "features/hardware/data/esc_pos_text.h"
#include "features/hardware/data/paper_geometry.h"
#include "features/hardware/data/receipt_texts.h"

namespace morvado {

namespace {

constexpr int kTestPageFeedLines = 5;

}  // namespace

QByteArray getTestPrintBytes(bool autoCut, int paperWidthMm, const QDateTime& printedAt) {
  const int charsPerLine = receiptCharsPerLine(paperWidthMm);
  EscPosText out(paperMmToPixels(paperWidthMm), charsPerLine);
  out.init().align(EscPosAlignment::centre);
  out.textSize(kEscPosDoubleSize).bold(true);
  // The middle dot is 183 in the selected table (WPC1252) and goes out as that one byte.
  out.line(QStringLiteral("RAW MODE \u00B7 %1mm").arg(paperWidthMm));
  // Size and bold are reset before the details, since both would otherwise stay on for the rest of
  // the page.
  out.bold(false).textSize(kEscPosNormalSize).command(escPosFeedLines(1));
  out.align(EscPosAlignment::left);
  out.line(QStringLiteral("Printer connected successfully!"));
  out.line(QStringLiteral("Columns: %1").arg(charsPerLine));
  out.line(QStringLiteral("Date: ") + formatReceiptDate(printedAt));
  out.line(QStringLiteral("Time: ") + formatReceiptTime(printedAt));
  // The rule has as many dashes as the column count printed above, so a printer that fits fewer
  // per line wraps it visibly.
  out.rule('-', charsPerLine);
  out.command(buildReceiptCutSequence(kTestPageFeedLines, autoCut));
  return out.bytes();
}

}  // namespace morvado
