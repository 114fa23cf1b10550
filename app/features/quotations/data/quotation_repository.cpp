#include "features/quotations/data/quotation_repository.h"

#include <utility>

namespace morvado {

namespace {

using tables::quotations;
using tables::quotationItems;

Task<std::optional<QuotationWithItems>> readWithItems(DatabaseExecutor db, std::int64_t id) {
  Task<std::optional<Quotation>> readingQuotation =
      db.select(quotations()).where(quotations().id.equals(id)).getSingleOrNull();
  std::optional<Quotation> quotation = co_await std::move(readingQuotation);
  if (!quotation) co_return std::nullopt;
  Task<std::vector<QuotationItem>> readingLines = db.select(quotationItems())
                                                      .where(quotationItems().quotationId.equals(id))
                                                      .orderBy({quotationItems().id.asc()})
                                                      .get();
  std::vector<QuotationItem> items = co_await std::move(readingLines);
  co_return QuotationWithItems{.quotation = std::move(*quotation), .items = std::move(items)};
}

Task<bool> markRow(DatabaseExecutor db, std::int64_t id, std::int64_t billId) {
  QuotationsCompanion record{.convertedBillId = std::optional<std::int64_t>(billId)};
  Task<int> updating = db.update(quotations(), std::move(record), quotations().id.equals(id));
  co_return co_await std::move(updating) > 0;
}

}  // namespace

Task<std::optional<QuotationWithItems>> QuotationRepository::getQuotationWithItems(std::int64_t id) const {
  return readWithItems(db_, id);
}

Task<bool> QuotationRepository::markConverted(std::int64_t id, std::int64_t billId) const {
  return markRow(db_, id, billId);
}

}  // namespace morvado
