/*
 * Stores estimates as one header row with its line rows, and reads, marks and deletes them. The
 * public methods are thin: each passes its executor to a free coroutine above, which takes it by
 * value, so a returned task does not depend on the repository object. Inserting and deleting touch
 * both tables and run in a transaction. An estimate is open while convertedBillId is null; billing
 * sets it, which takes the estimate off the open list and protects it from deletion.
 */
#include "features/quotations/data/quotation_repository.h"

#include "core/database/select_query.h"

#include <utility>

namespace morvado {

namespace {

using tables::quotationItems;
using tables::quotations;

// The header goes in first because each line row needs its id. The lines are inserted one after
// another, so their ids rise in the order of the draft, which readLines relies on. An empty list
// of lines stores a header alone.
Task<std::int64_t> insertIn(Transaction tx, NewQuotation quotation) {
  // The amounts are stored as the caller worked them out, in rupees; nothing here checks them
  // against the lines.
  QuotationsCompanion header = QuotationsCompanion::insert(quotation.title, quotation.totalAmount.rupees(),
                                                           {.validUntil = quotation.validUntil,
                                                            .taxAmount = quotation.taxAmount.rupees(),
                                                            .discountAmount = quotation.discountAmount.rupees(),
                                                            .customerName = quotation.customerName,
                                                            .customerPhone = quotation.customerPhone});
  Task<std::int64_t> inserting = tx.insert(quotations(), std::move(header));
  const std::int64_t id = co_await std::move(inserting);
  for (const QuotationItemRow& line : quotation.lines) {
    QuotationItemsCompanion row = QuotationItemsCompanion::insert(id, line.name, line.price, line.quantity, line.total.rupees(),
                                                                  {.itemId = line.itemId,
                                                                   .taxPercent = line.taxPercent,
                                                                   .discountPercent = line.discountPercent,
                                                                   .discountAmount = line.discountAmount,
                                                                   .hsnCode = line.hsnCode});
    Task<std::int64_t> insertingLine = tx.insert(quotationItems(), std::move(row));
    co_await std::move(insertingLine);
  }
  co_return id;
}

// Header and lines are stored together or not at all. The lambda owns the quotation and passes
// insertIn a copy, so the inner coroutine does not depend on the lambda's captures.
Task<std::int64_t> insertWhole(DatabaseExecutor db, NewQuotation quotation) {
  Task<std::int64_t> inserting = db.transaction(
      [quotation = std::move(quotation)](Transaction tx) { return insertIn(std::move(tx), quotation); });
  co_return co_await std::move(inserting);
}

// Newest first; the id settles the order of estimates created at the same time, so the list does
// not shift between reads.
Task<std::vector<Quotation>> readOpen(DatabaseExecutor db) {
  Task<std::vector<Quotation>> reading = db.select(quotations())
                                             .where(quotations().convertedBillId.isNull())
                                             .orderBy({quotations().createdAt.desc(), quotations().id.desc()})
                                             .get();
  co_return co_await std::move(reading);
}

Task<std::optional<Quotation>> readHeader(DatabaseExecutor db, std::int64_t id) {
  Task<std::optional<Quotation>> reading = db.select(quotations()).where(quotations().id.equals(id)).getSingleOrNull();
  co_return co_await std::move(reading);
}

// Ascending ids give back the order in which the lines were inserted. Typed lines get their cart
// ids by that order, so it must stay fixed. An unknown id gives an empty list.
Task<std::vector<QuotationItem>> readLines(DatabaseExecutor db, std::int64_t id) {
  Task<std::vector<QuotationItem>> reading = db.select(quotationItems())
                                                 .where(quotationItems().quotationId.equals(id))
                                                 .orderBy({quotationItems().id.asc()})
                                                 .get();
  co_return co_await std::move(reading);
}

Task<std::optional<QuotationWithItems>> readWithItems(DatabaseExecutor db, std::int64_t id) {
  Task<std::optional<Quotation>> readingQuotation = readHeader(db, id);
  std::optional<Quotation> quotation = co_await std::move(readingQuotation);
  // A missing header ends the read here, so the caller can tell an unknown estimate from one that
  // has no lines.
  if (!quotation) co_return std::nullopt;
  Task<std::vector<QuotationItem>> readingLines = readLines(db, id);
  std::vector<QuotationItem> items = co_await std::move(readingLines);
  co_return QuotationWithItems{.quotation = std::move(*quotation), .items = std::move(items)};
}

// Writes the bill id whether or not one is already set, so a caller that must not bill twice
// checks first, in the same transaction, as markEstimateBilled does. The result is true if a row
// was updated and false for an unknown id.
Task<bool> markRow(DatabaseExecutor db, std::int64_t id, std::int64_t billId) {
  QuotationsCompanion record{.convertedBillId = std::optional<std::int64_t>(billId)};
  Task<int> updating = db.update(quotations(), std::move(record), quotations().id.equals(id));
  co_return co_await std::move(updating) > 0;
}

// Read inside the transaction, so an estimate billed meanwhile is never deleted.
Task<void> deleteOpenIn(Transaction tx, std::int64_t id) {
  Task<std::optional<Quotation>> reading = readHeader(tx, id);
  const std::optional<Quotation> quotation = co_await std::move(reading);
  // A missing or billed estimate is left alone without an error, so the caller is not told whether
  // anything was deleted.
  if (!quotation || quotation->convertedBillId) co_return;
  // Lines go before the header, so at no step does a line refer to a header that is gone.
  Task<int> lines = tx.deleteWhere(quotationItems(), quotationItems().quotationId.equals(id));
  co_await std::move(lines);
  Task<int> header = tx.deleteWhere(quotations(), quotations().id.equals(id));
  co_await std::move(header);
}

// The transaction covers the check as well as both deletes. The id is captured by value, as the
// callback may run after this call has been suspended.
Task<void> deleteOpenQuotation(DatabaseExecutor db, std::int64_t id) {
  Task<void> deleting = db.transaction([id](Transaction tx) { return deleteOpenIn(std::move(tx), id); });
  co_await std::move(deleting);
}

}  // namespace

Task<std::int64_t> QuotationRepository::insertQuotation(NewQuotation quotation) const {
  return insertWhole(db_, std::move(quotation));
}

Task<std::vector<Quotation>> QuotationRepository::listOpenQuotations() const { return readOpen(db_); }

Task<std::optional<Quotation>> QuotationRepository::getById(std::int64_t id) const { return readHeader(db_, id); }

Task<std::vector<QuotationItem>> QuotationRepository::itemsFor(std::int64_t id) const { return readLines(db_, id); }

Task<std::optional<QuotationWithItems>> QuotationRepository::getQuotationWithItems(std::int64_t id) const {
  return readWithItems(db_, id);
}

// The executor may itself be a transaction, in which case the mark is kept or undone together with
// the rest of that transaction.
Task<bool> QuotationRepository::markConverted(std::int64_t id, std::int64_t billId) const {
  return markRow(db_, id, billId);
}

Task<void> QuotationRepository::deleteOpen(std::int64_t id) const { return deleteOpenQuotation(db_, id); }

const Provider<std::shared_ptr<QuotationRepository>> quotationRepositoryProvider{
    "quotationRepositoryProvider",
    [](Ref& ref) { return std::make_shared<QuotationRepository>(*ref.watch(appDatabaseProvider)); }};

}  // namespace morvado
