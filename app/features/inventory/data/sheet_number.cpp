/*
 * Turns a cell's text into a whole number of paise, thousandths or basis points, or into the fault
 * that stopped it. readSheetNumber() picks the path by how the cell was stored: typed text goes
 * through the sign, currency and grouping steps of readTypedNumber(), while readStoredNumber()
 * first rounds and prints a stored number and then takes the same path. scaledOf() does the final
 * arithmetic in integers, so typed amounts pass through no floating point. The text functions at
 * the end turn a refusal into a sentence for the user.
 */
#include "features/inventory/data/sheet_number.h"

#include <QStringView>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace morvado {

namespace {

constexpr char16_t kRupeeSign = u'\u20b9';
// Rates are held to 0-100 by the caller, with its own sentence; this only keeps the arithmetic inside 64 bits.
constexpr std::int64_t kMaxSheetBasisPoints = 1'000'000'000'000'000;

int numberDecimals(SheetNumberKind kind) { return kind == SheetNumberKind::quantity ? 3 : 2; }

std::int64_t numberLimit(SheetNumberKind kind) {
  switch (kind) {
    case SheetNumberKind::money:
      return kMaxSheetPaise;
    case SheetNumberKind::quantity:
      return kMaxSheetThousandths;
    case SheetNumberKind::percent:
      return kMaxSheetBasisPoints;
  }
  return 0;
}

SheetNumberRead refusedNumber(SheetNumberFault fault) { return {.scaled = std::nullopt, .fault = fault}; }

// Compares with ASCII digits because scaledOf() subtracts '0' from each character; digits of other
// scripts are refused. An empty text passes, which lets ".5" and "5." through.
bool isDigitsOnly(QStringView text) {
  for (const QChar ch : text) {
    if (ch < u'0' || ch > u'9') return false;
  }
  return true;
}

// "1,25,000" (Indian: a group of three, then groups of two) or "125,000"
// (Western: groups of three); a whole part without the separator is plain digits.
bool isGroupedWhole(QStringView whole, QChar separator) {
  if (!whole.contains(separator)) return isDigitsOnly(whole);
  std::vector<QStringView> groups;
  for (qsizetype from = 0;;) {
    const qsizetype at = whole.indexOf(separator, from);
    groups.push_back(whole.mid(from, at < 0 ? -1 : at - from));
    if (at < 0) break;
    from = at + 1;
  }
  for (QStringView group : groups) {
    if (group.isEmpty() || !isDigitsOnly(group)) return false;
  }
  const qsizetype first = groups.front().size();
  // The last group must have three digits, so "12,34" ends here. "1,25,000" fails the western test
  // at 25 and passes the indian one; "100,00,000" fails both, since its first group has three
  // digits and its middle one two.
  if (groups.back().size() != 3 || first > 3) return false;
  bool western = true;
  bool indian = first <= 2;
  for (std::size_t i = 1; i + 1 < groups.size(); ++i) {
    western = western && groups[i].size() == 3;
    indian = indian && groups[i].size() == 2;
  }
  return western || indian;
}

// Digits before and after the point, as scaled whole units.
SheetNumberRead scaledOf(bool negative, QStringView wholeDigits, QStringView fraction, SheetNumberKind kind) {
  while (fraction.endsWith(u'0')) fraction.chop(1);
  // With the trailing zeros gone, "10.500" counts as one decimal, so only digits that would be
  // lost are refused.
  const int decimals = numberDecimals(kind);
  if (fraction.size() > decimals) return refusedNumber(SheetNumberFault::tooManyDecimals);
  while (wholeDigits.startsWith(u'0')) wholeDigits = wholeDigits.mid(1);
  const std::int64_t limit = numberLimit(kind);
  std::int64_t scaled = 0;
  // The check after each digit stops a long run of digits before it can overflow: the largest
  // limit is 10^15, so one more step stays inside 64 bits.
  for (const QChar digit : wholeDigits) {
    scaled = scaled * 10 + (digit.unicode() - u'0');
    if (scaled > limit) return refusedNumber(SheetNumberFault::tooLarge);
  }
  // Missing decimals are filled with 0: 10.5 as money goes 10, 105, 1050 paise. The test against
  // limit / 10 comes before the multiplication, so a whole part of 100,000,000 rupees is refused
  // at the second step, when 1,000,000,000 exceeds 999,999,999.
  for (int i = 0; i < decimals; ++i) {
    if (scaled > limit / 10) return refusedNumber(SheetNumberFault::tooLarge);
    scaled = scaled * 10 + (i < fraction.size() ? fraction[i].unicode() - u'0' : 0);
  }
  if (scaled > limit) return refusedNumber(SheetNumberFault::tooLarge);
  return {.scaled = negative ? -scaled : scaled};
}

QStringView withoutCurrency(QStringView text) {
  if (text.startsWith(QChar(kRupeeSign))) return text.mid(1).trimmed();
  // "rs." is tried before "rs"; the other way round "Rs.50" would leave ".50" and be read as 50
  // paise.
  if (text.startsWith(u"rs.", Qt::CaseInsensitive)) return text.mid(3).trimmed();
  if (text.startsWith(u"rs", Qt::CaseInsensitive)) return text.mid(2).trimmed();
  return text;
}

// A number as a person typed it.
SheetNumberRead readTypedNumber(QStringView text, SheetNumberKind kind, bool decimalComma) {
  text = text.trimmed();
  bool negative = false;
  // Takes at most one minus. For money it runs before and after the currency, so "-₹50" and "₹-50"
  // both read as -50, while the second minus of "-₹-50" stays in the text and fails the digit
  // check.
  const auto takeSign = [&] {
    if (negative || !text.startsWith(u'-')) return;
    negative = true;
    text = text.mid(1).trimmed();
  };
  takeSign();
  if (kind == SheetNumberKind::money) {
    text = withoutCurrency(text);
    takeSign();
    if (text.endsWith(u"/-")) text = text.chopped(2).trimmed();
  }
  if (kind == SheetNumberKind::percent && text.endsWith(u'%')) text = text.chopped(1).trimmed();

  const QChar point = decimalComma ? u',' : u'.';
  const QChar group = decimalComma ? u'.' : u',';
  // Splits at the first point, so a second one, or a group separator after it, lands in the
  // fraction and is refused. In a file with a decimal comma "1.250,50" gives the whole part
  // "1.250" and the fraction "50".
  const qsizetype at = text.indexOf(point);
  const QStringView whole = at < 0 ? text : text.left(at);
  const QStringView fraction = at < 0 ? QStringView() : text.mid(at + 1);
  // A lone sign, currency mark or point ends here; without this test it would read as 0.
  if (whole.isEmpty() && fraction.isEmpty()) return refusedNumber(SheetNumberFault::notANumber);
  if (!isGroupedWhole(whole, group) || !isDigitsOnly(fraction)) return refusedNumber(SheetNumberFault::notANumber);
  if (!whole.contains(group)) return scaledOf(negative, whole, fraction, kind);
  QString digits = whole.toString();
  digits.remove(group);
  return scaledOf(negative, digits, fraction, kind);
}

// An XLSX number as stored (a double's text, "1E-3" included), taken to the
// 15 significant digits a spreadsheet shows; `percentage` for a cell shown as one.
SheetNumberRead readStoredNumber(QStringView text, SheetNumberKind kind, bool percentage) {
  const std::string latin = text.trimmed().toString().toStdString();
  double value = 0;
  const char* end = latin.data() + latin.size();
  const auto [stopped, error] = std::from_chars(latin.data(), end, value);
  // from_chars stops without an error at trailing characters and accepts "inf" and "nan", so the
  // end position and finiteness are checked as well.
  if (latin.empty() || error != std::errc() || stopped != end || !std::isfinite(value)) {
    return refusedNumber(SheetNumberFault::notANumber);
  }
  // The cell holds a fraction of one: 0.07 times 100 gives 7.000000000000001 as a double, and the
  // 15 digits printed below bring it back to 7.
  if (percentage) value *= 100;
  char shown[40];
  std::snprintf(shown, sizeof shown, "%.15g", value);
  const QString digits = QString::fromLatin1(shown);
  // The exponent form comes only for magnitudes from 10^15 or below 10^-4.
  if (digits.contains(u'e')) {
    return refusedNumber(std::fabs(value) >= 1 ? SheetNumberFault::tooLarge : SheetNumberFault::tooManyDecimals);
  }
  return readTypedNumber(digits, kind, false);
}

QString quotedCellText(QStringView text) { return u'"' + text.toString() + u'"'; }

}  // namespace

SheetNumberRead readSheetNumber(QStringView text, SheetCellKind cellKind, SheetNumberKind kind, bool decimalComma) {
  switch (cellKind) {
    case SheetCellKind::text:
      return readTypedNumber(text, kind, decimalComma);
    case SheetCellKind::number:
      return readStoredNumber(text, kind, false);
    case SheetCellKind::percentage:
      if (kind != SheetNumberKind::percent) return refusedNumber(SheetNumberFault::percentage);
      return readStoredNumber(text, kind, true);
    case SheetCellKind::date:
      return refusedNumber(SheetNumberFault::date);
    case SheetCellKind::boolean:
      return refusedNumber(SheetNumberFault::boolean);
    case SheetCellKind::error:
      return refusedNumber(SheetNumberFault::spreadsheetError);
    case SheetCellKind::formulaWithoutValue:
      return refusedNumber(SheetNumberFault::formulaWithoutValue);
  }
  return refusedNumber(SheetNumberFault::notANumber);
}

QString sheetNumberFaultText(SheetNumberFault fault, const QString& header, QStringView text, SheetNumberKind kind) {
  switch (fault) {
    case SheetNumberFault::notANumber:
      // Both texts go into one arg() call, which fills the places in a single pass, so a "%2"
      // inside the header or the cell is not taken for a place.
      return QStringLiteral("%1 %2 is not a number").arg(header, quotedCellText(text));
    case SheetNumberFault::tooManyDecimals:
      return QStringLiteral("%1 %2 has more than %3 decimals").arg(header, quotedCellText(text), QString::number(numberDecimals(kind)));
    case SheetNumberFault::tooLarge:
      return QStringLiteral("%1 %2 is larger than the register takes").arg(header, quotedCellText(text));
    case SheetNumberFault::percentage:
      return QStringLiteral("%1 is a percentage, not an amount").arg(header);
    case SheetNumberFault::date:
      return QStringLiteral("%1 holds a date (%2), not a number").arg(header, text);
    case SheetNumberFault::boolean:
      return QStringLiteral("%1 holds %2, not a number").arg(header, text == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    case SheetNumberFault::spreadsheetError:
    case SheetNumberFault::formulaWithoutValue:
      break;
  }
  // Both kinds passed here have a sentence, so the empty text only serves to unwrap the optional.
  return sheetCellFaultText(fault == SheetNumberFault::spreadsheetError ? SheetCellKind::error
                                                                         : SheetCellKind::formulaWithoutValue,
                            header, text)
      .value_or(QString());
}

std::optional<QString> sheetCellFaultText(SheetCellKind cellKind, const QString& header, QStringView text) {
  if (cellKind == SheetCellKind::error) return QStringLiteral("%1 holds the spreadsheet error %2").arg(header, text);
  if (cellKind == SheetCellKind::formulaWithoutValue) {
    return QStringLiteral("%1 is a formula saved without its value: open the file in the spreadsheet, save it and "
                          "import it again")
        .arg(header);
  }
  return std::nullopt;
}

}  // namespace morvado
