#include "features/quotations/data/quotation_repository.h"

namespace morvado {

Task<std::optional<QuotationWithItems>> QuotationRepository::getQuotationWithItems(std::int64_t id) const {
  auto database = database_;
  const QuotationsTable& quotations = database->quotations();
  const QuotationItemsTable& lines = database->quotationItems();
  Task<std::optional<Quotation>> readingQuotation =
      database->select(quotations).where(quotations.id.equals(id)).getSingleOrNull();
  std::optional<Quotation> quotation = co_await std::move(readingQuotation);
  if (!quotation) co_return std::nullopt;
  Task<std::vector<QuotationItem>> readingLines =
      database->select(lines).where(lines.quotationId.equals(id)).orderBy({lines.id.asc()}).get();
  std::vector<QuotationItem> items = co_await std::move(readingLines);
  co_return QuotationWithItems{.quotation = std::move(*quotation), .items = std::move(items)};
}

}  // namespace morvado
