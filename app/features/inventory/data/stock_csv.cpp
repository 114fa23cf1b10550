#include "features/inventory/data/stock_csv.h"

#include "core/utils/currency.h"
#include "core/utils/double_text.h"
#include "domain/sell_unit.h"
#include "features/inventory/data/stock_status.h"

#include <QDate>
#include <QStringList>

namespace morvado {

namespace {

QString csvField(const QString& value) {
  static const QString kSpecial = QStringLiteral(",\"\r\n");
  for (const QChar c : value) {
    if (kSpecial.contains(c)) {
      QString quoted = value;
      quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
      return QLatin1Char('"') + quoted + QLatin1Char('"');
    }
  }
  return value;
}

QString csvRow(const QStringList& fields) {
  QStringList escaped;
  for (const QString& field : fields) escaped << csvField(field);
  return escaped.join(QLatin1Char(','));
}

QStringList itemFields(const Item& item, const std::map<std::int64_t, QString>& categoryNames) {
  const auto category = categoryNames.find(item.categoryId);
  const bool valued = item.costPrice && item.stockQty > 0;
  return {item.name,
          item.code.value_or(QString()),
          category != categoryNames.end() ? category->second : QString(),
          QString::fromUtf8(sellUnitFromStorage(item.sellUnit).shortLabel),
          doubleToText(item.stockQty),
          doubleToText(effectiveLowStockThreshold(item)),
          item.costPrice ? formatAmountDecimals(*item.costPrice) : QString(),
          valued ? formatAmountDecimals(*item.costPrice * item.stockQty) : QString(),
          stockStatusLabel(item)};
}

}  // namespace

QString stockCsv(const std::vector<Item>& items, const std::map<std::int64_t, QString>& categoryNames) {
  QStringList rows{
      csvRow({QStringLiteral("Name"), QStringLiteral("Code"), QStringLiteral("Category"), QStringLiteral("Unit"),
              QStringLiteral("Stock"), QStringLiteral("Low-stock level"), QStringLiteral("Cost price"),
              QStringLiteral("Stock value (cost)"), QStringLiteral("Status")})};
  for (const Item& item : items) rows << csvRow(itemFields(item, categoryNames));
  return rows.join(QStringLiteral("\r\n"));
}

QString stockCsvFileName(const QDate& date) {
  return QStringLiteral("stock_") + date.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".csv");
}

}  // namespace morvado
