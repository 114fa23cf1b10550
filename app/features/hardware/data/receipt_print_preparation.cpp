/*
 * Settles the parts of a receipt that depend on the profile before printing: format, category
 * names and footer.
 */
#include "features/hardware/data/receipt_print_preparation.h"

namespace morvado {

Task<PreparedReceiptPrint> prepareReceiptPrint(std::shared_ptr<AppDatabase> db, ShopProfile profile,
                                               std::vector<BillItem> items) {
  PreparedReceiptPrint prepared{.format = ReceiptFormatSettings::fromProfile(profile)};
  // Without category-wise printing the database handle and items go unused and the map stays
  // empty.
  if (prepared.format.categoryWise) {
    Task<CategoryNameByItemId> reading = categoryNamesForBillItems(std::move(db), std::move(items));
    prepared.categoryNameByItemId = co_await std::move(reading);
  }
  co_return prepared;
}

QStringList resolveReceiptFooterLines(const ShopProfile& profile) {
  const QString first = profile.receiptFooterLine1.trimmed();
  const QString second = profile.receiptFooterLine2.trimmed();
  // Each line falls back on its own, so a shop may set one and keep the standard text of the
  // other.
  return {first.isEmpty() ? QStringLiteral("Thank you for visiting!") : first,
          second.isEmpty() ? QStringLiteral("Please come again") : second};
}

}  // namespace morvado
