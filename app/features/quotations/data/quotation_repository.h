// QuotationRepository: estimates (quotations) with their lines, as billing
// reads them to turn one into a bill, and the mark that one became a bill.
//
//   std::optional<QuotationWithItems> estimate = co_await QuotationRepository(*db).getQuotationWithItems(id);
//   co_await QuotationRepository(tx).markConverted(id, billId);   // inside checkout's transaction
//
// The repository takes the executor it runs on, so it joins a caller's
// transaction. Database errors reach the caller.
#pragma once

#include "core/database/app_database.h"
#include "core/database/generated/quotation_items_table.h"
#include "core/database/generated/quotations_table.h"
#include "core/providers/provider.h"
#include "core/utils/task.h"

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
  explicit QuotationRepository(DatabaseExecutor db) : db_(std::move(db)) {}

  // None when there is no such estimate.
  Task<std::optional<QuotationWithItems>> getQuotationWithItems(std::int64_t id) const;
  // Whether the estimate was there to mark.
  Task<bool> markConverted(std::int64_t id, std::int64_t billId) const;

 private:
  DatabaseExecutor db_;
};

inline const Provider<std::shared_ptr<QuotationRepository>> quotationRepositoryProvider{
    "quotationRepositoryProvider",
    [](Ref& ref) { return std::make_shared<QuotationRepository>(*ref.watch(appDatabaseProvider)); }};

}  // namespace morvado
