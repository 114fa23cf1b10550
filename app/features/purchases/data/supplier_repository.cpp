/*
 * Reads and writes suppliers and their payments, and works out what the shop has bought from and
 * paid to each supplier. The repository's methods are thin: they hand the executor and their
 * arguments to coroutines in the unnamed namespace, which take them by value, so a running task
 * does not lean on the repository object. The two watch methods build streams instead, and the
 * balance stream turns raw rows into SupplierBalance values. Texts that may be missing pass
 * through blankToNull on their way to the database.
 */
#include "features/purchases/data/supplier_repository.h"

#include "core/database/generated/purchase_order_lines_table.h"
#include "core/database/generated/purchase_orders_table.h"
#include "core/database/select_query.h"

namespace morvado {

namespace {

using tables::purchaseOrders;
using tables::supplierPayments;
using tables::suppliers;

// The sums stay the database's real sums; they become money once, here.
const QString kSupplierBalancesSql = QStringLiteral(
    "SELECT s.*,"
    " (SELECT COALESCE(SUM(l.quantity * l.unit_cost), 0) FROM purchase_order_lines l"
    "   JOIN purchase_orders o ON o.id = l.purchase_order_id"
    "   WHERE o.supplier_id = s.id AND o.status = 'received') AS purchased,"
    " (SELECT COALESCE(SUM(p.amount), 0) FROM supplier_payments p WHERE p.supplier_id = s.id) AS paid,"
    " (SELECT COUNT(*) FROM purchase_orders o WHERE o.supplier_id = s.id) AS orders,"
    " (SELECT COUNT(*) FROM purchase_orders o WHERE o.supplier_id = s.id AND o.status = 'draft') AS open_orders"
    " FROM suppliers s ORDER BY s.name ASC, s.id ASC");

// Rows carry the supplier's own columns plus the names given in kSupplierBalancesSql, so an alias
// renamed there must be renamed here too. COALESCE gives a supplier without orders or payments a 0
// instead of a null sum. A purchase of 3 at 10.25 and 2 at 5.50 arrives as 41.75 and becomes Money
// only then.
std::vector<SupplierBalance> balancesOf(const std::vector<QueryRow>& rows) {
  std::vector<SupplierBalance> balances;
  balances.reserve(rows.size());
  for (const QueryRow& row : rows) {
    balances.push_back({.supplier = SuppliersTable::read(row, QString()),
                        .purchased = Money::fromRupees(row.read<double>(QStringLiteral("purchased"))),
                        .paid = Money::fromRupees(row.read<double>(QStringLiteral("paid"))),
                        .orders = static_cast<int>(row.read<std::int64_t>(QStringLiteral("orders"))),
                        .openOrders = static_cast<int>(row.read<std::int64_t>(QStringLiteral("open_orders")))});
  }
  return balances;
}

// isActive is left unset, so saving an edited supplier does not switch it on or off. The name is
// only trimmed, not turned into none, because it is a required text. A GSTIN typed as " ab12 " is
// stored as "AB12".
SuppliersCompanion recordOf(const SupplierFields& fields) {
  const std::optional<QString> gstin = blankToNull(fields.gstin);
  return {.name = fields.name.trimmed(),
          .phone = blankToNull(fields.phone),
          .notes = blankToNull(fields.notes),
          .contactPerson = blankToNull(fields.contactPerson),
          .email = blankToNull(fields.email),
          .gstin = gstin ? std::optional(gstin->toUpper()) : std::nullopt,
          .address = blankToNull(fields.address),
          .openingBalance = fields.openingBalance.rupees()};
}

// The presence of an id chooses between insert and update. After an update the given id comes
// back; the number of changed rows is not looked at.
Task<std::int64_t> saveSupplier(DatabaseExecutor db, SupplierFields fields) {
  SuppliersCompanion record = recordOf(fields);
  if (!fields.id) {
    Task<std::int64_t> inserting = db.insert(suppliers(), std::move(record));
    co_return co_await std::move(inserting);
  }
  Task<int> updating = db.update(suppliers(), std::move(record), suppliers().id.equals(*fields.id));
  co_await std::move(updating);
  co_return *fields.id;
}

// Sets a single column, so the supplier's other details stay as they are. Gives the number of rows
// changed, 0 when no supplier has the id.
Task<int> setSupplierActive(DatabaseExecutor db, std::int64_t id, bool active) {
  SuppliersCompanion record{.isActive = active};
  Task<int> updating = db.update(suppliers(), std::move(record), suppliers().id.equals(id));
  co_return co_await std::move(updating);
}

// Looks for orders and payments in the same transaction as the delete, so the answer still holds
// when the row goes. One row of either kind is enough to refuse, hence the limit of 1. Orders
// count in any status, drafts too.
Task<bool> deleteWithoutHistory(Transaction tx, std::int64_t id) {
  Task<std::vector<PurchaseOrder>> orders =
      tx.select(purchaseOrders()).where(purchaseOrders().supplierId.equals(id)).limit(1).get();
  const bool hasOrders = !(co_await std::move(orders)).empty();
  Task<std::vector<SupplierPayment>> payments =
      tx.select(supplierPayments()).where(supplierPayments().supplierId.equals(id)).limit(1).get();
  const bool hasPayments = !(co_await std::move(payments)).empty();
  if (hasOrders || hasPayments) co_return false;
  Task<int> deleting = tx.deleteWhere(suppliers(), suppliers().id.equals(id));
  co_await std::move(deleting);
  co_return true;
}

// The id is captured by value and passed on by value, so the inner coroutine holds its own copy
// and does not need the lambda once it has started.
Task<bool> deleteSupplierRow(DatabaseExecutor db, std::int64_t id) {
  Task<bool> deleting = db.transaction([id](Transaction tx) { return deleteWithoutHistory(std::move(tx), id); });
  co_return co_await std::move(deleting);
}

// The id settles the order of suppliers with the same name, so the list does not shuffle between
// reads.
Task<std::vector<Supplier>> readActive(DatabaseExecutor db) {
  Task<std::vector<Supplier>> reading = db.select(suppliers())
                                            .where(suppliers().isActive.equals(true))
                                            .orderBy({suppliers().name.asc(), suppliers().id.asc()})
                                            .get();
  co_return co_await std::move(reading);
}

Task<std::optional<Supplier>> readSupplier(DatabaseExecutor db, std::int64_t id) {
  Task<std::optional<Supplier>> reading = db.select(suppliers()).where(suppliers().id.equals(id)).getSingleOrNull();
  co_return co_await std::move(reading);
}

// The amount is stored in rupees. Only the note goes through blankToNull; the payment mode and
// staff name are stored as given.
Task<std::int64_t> insertPayment(DatabaseExecutor db, NewSupplierPayment payment) {
  SupplierPaymentsCompanion record =
      SupplierPaymentsCompanion::insert(payment.supplierId, payment.amount.rupees(),
                                        {.paymentMode = payment.paymentMode,
                                         .note = blankToNull(payment.note),
                                         .purchaseOrderId = payment.purchaseOrderId,
                                         .paidAt = payment.paidAt,
                                         .staffName = payment.staffName});
  Task<std::int64_t> inserting = db.insert(supplierPayments(), std::move(record));
  co_return co_await std::move(inserting);
}

Task<int> deletePaymentRow(DatabaseExecutor db, std::int64_t id) {
  Task<int> deleting = db.deleteWhere(supplierPayments(), supplierPayments().id.equals(id));
  co_return co_await std::move(deleting);
}

}  // namespace

// Missing text and text of spaces only both give none, so a column holds either real text or null:
// "  " becomes none and " a " becomes "a".
std::optional<QString> blankToNull(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  QString trimmed = text->trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

Task<std::int64_t> SupplierRepository::save(SupplierFields fields) const { return saveSupplier(db_, std::move(fields)); }

Task<int> SupplierRepository::setActive(std::int64_t id, bool active) const {
  return setSupplierActive(db_, id, active);
}

Task<bool> SupplierRepository::deleteSupplier(std::int64_t id) const { return deleteSupplierRow(db_, id); }

Stream<std::vector<SupplierBalance>> SupplierRepository::watchBalances() const {
  // The tables are listed by hand because the query is raw SQL. The list must name each table the
  // SQL reads; without purchase_order_lines, say, a changed quantity would not bring new balances.
  return db_
      .customSelect(kSupplierBalancesSql, {},
                    {QStringLiteral("suppliers"), QStringLiteral("purchase_orders"),
                     QStringLiteral("purchase_order_lines"), QStringLiteral("supplier_payments")})
      .watch()
      .map(&balancesOf);
}

Task<std::vector<Supplier>> SupplierRepository::activeSuppliers() const { return readActive(db_); }

Task<std::optional<Supplier>> SupplierRepository::getById(std::int64_t id) const { return readSupplier(db_, id); }

Task<std::int64_t> SupplierRepository::addPayment(NewSupplierPayment payment) const {
  return insertPayment(db_, std::move(payment));
}

Task<int> SupplierRepository::deletePayment(std::int64_t paymentId) const { return deletePaymentRow(db_, paymentId); }

// Payments with the same paidAt are ordered by id, the later entry first.
Stream<std::vector<SupplierPayment>> SupplierRepository::watchPayments(std::int64_t supplierId) const {
  return db_.select(supplierPayments())
      .where(supplierPayments().supplierId.equals(supplierId))
      .orderBy({supplierPayments().paidAt.desc(), supplierPayments().id.desc()})
      .watch();
}

const Provider<std::shared_ptr<SupplierRepository>> supplierRepositoryProvider{
    "supplierRepositoryProvider",
    [](Ref& ref) { return std::make_shared<SupplierRepository>(*ref.watch(appDatabaseProvider)); }};

}  // namespace morvado
