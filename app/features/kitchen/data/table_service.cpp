#include "features/kitchen/data/table_service.h"

#include "core/database/app_database.h"
#include "core/database/generated/kot_tickets_table.h"
#include "core/providers/core_providers.h"
#include "core/utils/clock.h"
#include "features/billing/data/held_cart_codec.h"
#include "features/kitchen/data/kot_print_service.h"
#include "features/kitchen/data/kot_tickets.h"

namespace morvado {

namespace {

Task<std::int64_t> printAndRecord(ProviderContainer* container, std::vector<CartItem> lines,
                                  std::optional<OrderType> orderType, std::optional<QString> staffName,
                                  KotTicketOptions options) {
  std::shared_ptr<AppDatabase> database = container->read(appDatabaseProvider);
  Task<std::int64_t> numbering = nextKotNumber(database, container->read(clockProvider)->now());
  const std::int64_t kotNo = co_await std::move(numbering);
  const std::vector<CartItem>& printed = options.printLines ? *options.printLines : lines;
  co_await container->read(kotPrintServiceProvider)
      ->printCart(printed, options.tableLabel, options.title,
                  {.orderType = orderType, .isAddOn = options.isAddOn, .staffName = staffName, .kotNumber = kotNo});
  // A cancellation keeps its negative lines; otherwise what the slip showed.
  const bool cancellation = !lines.empty() && lines.front().quantity < 0;
  KotTicketsCompanion row = KotTicketsCompanion::insert(kotNo, HeldCartCodec::encode(cancellation ? lines : printed),
                                                        {.tableId = options.tableId,
                                                         .tableLabel = options.tableLabel,
                                                         .isAddOn = options.isAddOn,
                                                         .staffName = staffName});
  if (options.billId) {
    row.status = QStringLiteral("billed");
    row.billId = options.billId;
  }
  Task<std::int64_t> inserting = database->insert(database->kotTickets(), std::move(row));
  co_await std::move(inserting);
  co_return kotNo;
}

}  // namespace

Task<std::int64_t> TableService::printKot(std::vector<CartItem> lines, std::optional<OrderType> orderType,
                                          std::optional<QString> staffName, KotTicketOptions options) const {
  return printAndRecord(&container_, std::move(lines), orderType, std::move(staffName), std::move(options));
}

}  // namespace morvado
