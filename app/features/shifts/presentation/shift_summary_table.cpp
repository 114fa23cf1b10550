/*
 * Lays out a shift summary as a two-column grid, label on the left and amount on the right, and
 * supplies the colour, sign and time formats that the other shift views share. The constructor
 * fills the grid once from top to bottom, so a changed summary needs a new table. Alongside the
 * labels it records the same rows as plain text.
 */
#include "features/shifts/presentation/shift_summary_table.h"

#include "core/utils/currency.h"
#include "core/widgets/card.h"
#include "domain/money.h"
#include "features/shifts/data/shift_service.h"
#include "core/widgets/theme_roles.h"

#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace morvado {

namespace {

const QColor kShiftBalancedColor(0x2E, 0x7D, 0x32);
const QColor kShiftOverageColor(0xEF, 0x6C, 0x00);
const QColor kShiftShortageColor(0xC6, 0x28, 0x28);

}  // namespace

QColor shiftDifferenceColor(Money difference) {
  if (difference.isZero()) return kShiftBalancedColor;
  return difference.isNegative() ? kShiftShortageColor : kShiftOverageColor;
}

QString shiftDifferenceText(Money difference, const CurrencyFormatter& money, bool plusAtZero) {
  // The minus sign comes from the formatter; only the plus is added here. A zero difference gets
  // "+" in the closing dialog, which passes true, and none where false is passed.
  const bool plus = difference > Money() || (plusAtZero && difference.isZero());
  return (plus ? QStringLiteral("+") : QString()) + money.format(difference.rupees(), true);
}

QString shiftTimeText(const QDateTime& time) {
  // The locale is fixed, so month names and AM/PM stay English whatever the system language: "05
  // Mar, 02:30 PM".
  return QLocale(QLocale::English).toString(time, QStringLiteral("dd MMM, hh:mm AP"));
}

ShiftSummaryTable::ShiftSummaryTable(const ShiftSummary& summary, const CurrencyFormatter& money, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("shiftSummaryTable"));
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(16);
  grid->setVerticalSpacing(4);
  grid->setColumnStretch(0, 1);
  const auto amount = [&money](Money value) { return money.format(value.rupees(), true); };

  auto* bills = new QLabel(QStringLiteral("Bills: ") + QString::number(summary.billCount), this);
  setTextStyle(bills, TextStyle::bodyMedium);
  grid->addWidget(bills, 0, 0);
  // The bills and voided labels share row 0, so their texts are joined into one entry, such as
  // "Bills: 12 = Voided: 1".
  QString billsRow = bills->text();
  if (summary.voidedCount > 0) {
    auto* voided = new QLabel(QStringLiteral("Voided: ") + QString::number(summary.voidedCount), this);
    setTextStyle(voided, TextStyle::bodyMedium);
    voided->setStyleSheet(QStringLiteral("color: %1;").arg(kShiftShortageColor.name()));
    grid->addWidget(voided, 0, 1, Qt::AlignRight);
    billsRow += QStringLiteral(" = ") + voided->text();
  }
  rows_ << billsRow;
  addRow(QStringLiteral("Gross sales"), amount(summary.grossSales), true);
  for (const auto& [mode, sold] : summary.salesByMode) addRow(QStringLiteral("  ") + mode, amount(sold), false);
  // rowCount() is the first free row, so the divider lands below the payment modes however many
  // there are.
  grid->addWidget(new Divider(this), grid->rowCount(), 0, 1, 2);
  addRow(QStringLiteral("Opening cash"), amount(Money::clampedFromRupees(summary.shift.openingCash)), false);
  addRow(QStringLiteral("+ Cash sales"), amount(summary.cashSales), false);
  addRow(QStringLiteral("\u2212 Cash expenses"), amount(summary.cashExpenses), false);
  addRow(QStringLiteral("\u2212 Cash refunds"), amount(summary.cashRefunds), false);
  if (summary.cashPaidToSuppliers > Money()) {
    addRow(QStringLiteral("\u2212 Paid to suppliers (cash)"), amount(summary.cashPaidToSuppliers), false);
  }
  addRow(QStringLiteral("Expected in drawer"), amount(summary.expectedCash()), true);
  // Without a counted amount, as in a shift still open, the table ends at the expected cash.
  if (summary.shift.closingCash) {
    addRow(QStringLiteral("Counted"), amount(Money::clampedFromRupees(*summary.shift.closingCash)), false);
    const Money variance = summary.variance().value_or(Money());
    addRow(QStringLiteral("Difference"), amount(variance), true, shiftDifferenceColor(variance));
  }
}

void ShiftSummaryTable::addRow(const QString& label, const QString& amount, bool emphasised, const QColor& color) {
  // The cast relies on the constructor having installed the grid before the first call.
  auto* grid = static_cast<QGridLayout*>(layout());
  const int row = grid->rowCount();
  auto* name = new QLabel(label, this);
  auto* value = new QLabel(amount, this);
  value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  for (QLabel* cell : {name, value}) {
    setTextStyle(cell, emphasised ? TextStyle::titleMedium : TextStyle::bodyMedium);
    // The default colour is invalid, which leaves the cell in its theme colour.
    if (color.isValid()) cell->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
  }
  grid->addWidget(name, row, 0);
  grid->addWidget(value, row, 1);
  rows_ << label + QStringLiteral(" = ") + amount;
}

}  // namespace morvado
