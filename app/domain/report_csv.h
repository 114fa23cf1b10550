// ReportCsv: the CSV text of the exports (the reports, the attendance register). "," between fields, CR LF
// between rows and none after the last; a field goes in double quotes only when it holds ",", a double quote,
// CR or LF, and its quotes are doubled.
// Texts from the shop's records (names, notes, phone numbers) that a spreadsheet would run as a formula
// (`opensLikeFormula`) get a leading "'", as the other exports do; the figures the report writes never do.
//
//   ReportCsv csv({QStringLiteral("Item"), QStringLiteral("Revenue")});
//   csv.addRow({ReportCsv::text(row.itemName), ReportCsv::money(row.revenue)});
//   QString file = csv.text();
#pragma once

#include "domain/money.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace morvado {

class ReportCsv {
 public:
  // One field, already in its written form.
  struct Field {
    QString written;
  };

  explicit ReportCsv(const QStringList& header);

  void addRow(const std::vector<Field>& fields);
  QString text() const { return text_; }

  // A text of the shop's records; none is an empty field.
  static Field text(const std::optional<QString>& value);
  // Two decimals, exact: 12.50, -3.25.
  static Field money(Money amount);
  // A percentage or another real with two decimals, rounded as money rounds (0.125 is 0.13).
  static Field twoDecimals(double value);
  // A quantity to the thousandth, as the report screens show it: 2, 1.5, 0.125.
  static Field quantity(double value);
  static Field integer(std::int64_t value);
  // A text the report itself writes ("yes", a date): never guarded.
  static Field word(const QString& value);

 private:
  static QString quoted(const QString& field);

  QString text_;
};

}  // namespace morvado
