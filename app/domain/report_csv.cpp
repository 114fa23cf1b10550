/*
 * Builds the CSV by appending rows to one growing text. The static functions first write each
 * value as a Field, with the formula guard applied to record texts alone; addRow then quotes the
 * fields that need it. The constructor sends the header through addRow too, so it is the first row
 * and the others follow in call order.
 */
#include "domain/report_csv.h"

#include "core/utils/spreadsheet_formula.h"
#include "domain/sell_unit.h"

#include <cmath>

namespace morvado {

ReportCsv::ReportCsv(const QStringList& header) {
  std::vector<Field> fields;
  for (const QString& name : header) fields.push_back(word(name));
  addRow(fields);
}

void ReportCsv::addRow(const std::vector<Field>& fields) {
  // The break goes in front of a row, which is why none follows the last.
  if (!text_.isEmpty()) text_ += QStringLiteral("\r\n");
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) text_ += u',';
    text_ += quoted(fields[i].written);
  }
}

QString ReportCsv::quoted(const QString& field) {
  const bool needsQuotes =
      field.contains(u',') || field.contains(u'"') || field.contains(u'\r') || field.contains(u'\n');
  if (!needsQuotes) return field;
  QString inner = field;
  // Inner quotes are doubled before the outer pair is added, or that pair would be doubled too.
  inner.replace(u'"', QStringLiteral("\"\""));
  return u'"' + inner + u'"';
}

ReportCsv::Field ReportCsv::text(const std::optional<QString>& value) {
  if (!value || value->isEmpty()) return {};
  // The apostrophe is added before addRow quotes the field, so it ends up inside the quotes.
  if (opensLikeFormula(value->front())) return {u'\'' + *value};
  return {*value};
}

ReportCsv::Field ReportCsv::money(Money amount) { return {QString::fromStdString(amount.decimalText())}; }

ReportCsv::Field ReportCsv::twoDecimals(double value) {
  // Written as zero because fromRupees throws for a value that is not finite; it also throws for a
  // finite one beyond kMaxPaise.
  if (!std::isfinite(value)) return {QStringLiteral("0.00")};
  return money(Money::fromRupees(value));
}

ReportCsv::Field ReportCsv::quantity(double value) { return {trimmedQuantityText(value)}; }

ReportCsv::Field ReportCsv::integer(std::int64_t value) { return {QString::number(value)}; }

ReportCsv::Field ReportCsv::word(const QString& value) { return {value}; }

}  // namespace morvado
