// QuotationRepository: estimates (quotations) with their lines, as billing
// reads them to turn one into a bill. Database errors reach the caller.
#pragma once

#include "core/database/app_database.h"
#include "core/database/generated/quotation_items_table.h"
#include "core/database/generated/quotations_table.h"
#include "core/providers/provider.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace morvado {

struct QuotationWithItems {
  Quotation quotation;
  std::vector<QuotationItem> items;  // in the order they were added
};

class QuotationRepository {
 public:
  explicit QuotationRepository(std::shared_ptr<AppDatabase> database) : database_(std::move(database)) {}

  // None when there is no such estimate.
  Task<std::optional<QuotationWithItems>> getQuotationWithItems(std::int64_t id) const;

 private:
  std::shared_ptr<AppDatabase> database_;
};

inline const Provider<std::shared_ptr<QuotationRepository>> quotationRepositoryProvider{
    "quotationRepositoryProvider",
    [](Ref& ref) { return std::make_shared<QuotationRepository>(ref.watch(appDatabaseProvider)); }};

}  // namespace morvado
