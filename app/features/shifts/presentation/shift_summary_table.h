// A shift's cash reckoning as a table: the bills, the sales by payment mode,
// the opening float, what came in and went out in cash, the cash expected in
// the drawer and, once counted, the counted cash and the difference.
#pragma once

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace morvado {

struct CurrencyFormatter;
class Money;
struct ShiftSummary;

// Within a paisa balanced (green), above it an overage (orange), below it a shortage (red).
QColor shiftDifferenceColor(Money difference);
// The difference as shown: "+₹0.01", "₹-20.50"; `plusAtZero` writes "+" for 0 as well.
QString shiftDifferenceText(Money difference, const CurrencyFormatter& money, bool plusAtZero);
// "dd MMM, hh:mm AP" in English.
QString shiftTimeText(const QDateTime& time);

class ShiftSummaryTable : public QWidget {
  Q_OBJECT

 public:
  ShiftSummaryTable(const ShiftSummary& summary, const CurrencyFormatter& money, QWidget* parent = nullptr);

  // "label = amount" for each row, in order, as shown.
  QStringList rowTexts() const { return rows_; }

 private:
  void addRow(const QString& label, const QString& amount, bool emphasised, const QColor& color = {});

  QStringList rows_;
};

}  // namespace morvado
