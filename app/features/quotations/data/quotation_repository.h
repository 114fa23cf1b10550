// QuotationRepository: the one reader and writer of estimates (quotations) and
// their lines: stored whole, listed while open, read by billing to turn one into
// a bill, marked with that bill, deleted while still open.
//
//   std::int64_t id = co_await repository->insertQuotation({.title = "Estimate Mar 3, 2026", .lines = rows});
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
#include "domain/money.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace morvado {

// One line to store: a catalogue item's (itemId) or a custom one.
struct QuotationItemRow {
  std::optional<std::int64_t> itemId{};
  QString name;
  double price = 0;
  double taxPercent = 0;
  double discountPercent = 0;
  double discountAmount = 0;  // per unit
  std::optional<QString> hsnCode{};
  double quantity = 0;
  Money total;  // tax on top
};

struct NewQuotation {
  QString title;
  std::optional<QString> customerName{};
  std::optional<QString> customerPhone{};
  std::vector<QuotationItemRow> lines{};
  std::optional<QDateTime> validUntil{};
  Money totalAmount;
  Money taxAmount;
  Money discountAmount;
};

struct QuotationWithItems {
  Quotation quotation;
  std::vector<QuotationItem> items;  // in the order they were added
};

class QuotationRepository {
 public:
  explicit QuotationRepository(DatabaseExecutor db) : db_(std::move(db)) {}

  // The header and all its lines, or nothing; gives the new id.
  Task<std::int64_t> insertQuotation(NewQuotation quotation) const;
  // Those not yet billed, newest first.
  Task<std::vector<Quotation>> listOpenQuotations() const;
  Task<std::optional<Quotation>> getById(std::int64_t id) const;
  Task<std::vector<QuotationItem>> itemsFor(std::int64_t id) const;
  // None when there is no such estimate; converted ones too.
  Task<std::optional<QuotationWithItems>> getQuotationWithItems(std::int64_t id) const;
  // Whether the estimate was there to mark.
  Task<bool> markConverted(std::int64_t id, std::int64_t billId) const;
  // An open estimate and its lines; a billed or missing one stays as it is.
  Task<void> deleteOpen(std::int64_t id) const;

 private:
  DatabaseExecutor db_;
};

extern const Provider<std::shared_ptr<QuotationRepository>> quotationRepositoryProvider;

}  // namespace morvado
