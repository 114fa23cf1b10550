/*
 * Turns the lines a phone sent into cart lines at the register's current prices and carries them
 * through to the kitchen ticket. cartLinesOf reads and refuses; place then makes the changes, in
 * the live cart or the saved session. The order of the steps matters, because a refusal can stay a
 * plain one only while nothing has changed: the flag changed marks that point, and later errors
 * leave as WaiterOrderIncomplete. A ticket that fails does not undo the order but becomes part of
 * its result.
 */
#include "features/waiter/data/waiter_order_intake.h"

#include "core/database/app_database.h"
#include "core/database/generated/items_table.h"
#include "core/logging/app_log.h"
#include "core/logging/error_text.h"
#include "core/providers/core_providers.h"
#include "core/utils/clock.h"
#include "features/billing/data/cart_lines.h"
#include "features/billing/data/held_cart_codec.h"
#include "features/inventory/data/item_modifier_repository.h"
#include "features/notifications/data/app_notifier.h"
#include "features/settings/data/shop_profile_notifier.h"
#include "features/waiter/data/waiter_order_service.h"
#include "features/waiter/data/waiter_register_access.h"
#include "features/waiter/data/waiter_settings.h"
#include "features/waiter/data/waiter_table_snapshot.h"

#include <algorithm>
#include <map>

namespace morvado {

namespace {

constexpr double kMaxQuantity = 9999;

// The note travels beside the cart line because the table's lines are kept without it; place puts
// it into the name for the ticket alone.
struct OrderedLine {
  CartItem line;
  QString note;  // empty: none
};

// Every line from the current catalogue, or the first line's refusal; nothing is changed.
Task<std::vector<OrderedLine>> cartLinesOf(ProviderContainer* container, std::vector<WaiterOrderLine> lines) {
  std::shared_ptr<AppDatabase> database = container->read(appDatabaseProvider);
  std::vector<std::int64_t> ids;
  for (const WaiterOrderLine& line : lines) ids.push_back(line.itemId);
  // std::unique drops only neighbouring duplicates, so the ids are sorted first: 7, 3, 7 becomes
  // 3, 7, 7 and then 3, 7.
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  const ItemsTable& items = database->items();
  const std::vector<Item> rows = co_await database->select(items).where(items.id.isIn(ids)).get();
  std::map<std::int64_t, Item> byId;
  for (const Item& row : rows) byId.emplace(row.id, row);

  const bool shopPricesIncludeTax = container->read(shopProfileProvider).pricesIncludeTax;
  std::shared_ptr<ItemModifierRepository> modifierRepository = container->read(itemModifierRepositoryProvider);
  std::vector<OrderedLine> built;
  for (const WaiterOrderLine& line : lines) {
    const auto found = byId.find(line.itemId);
    if (found == byId.end() || !found->second.isActive) {
      throw WaiterOrderException(QStringLiteral("An item in this order was removed. Refresh the menu and try again."),
                                 409);
    }
    const Item& item = found->second;
    // Written as a negation so that NaN, for which both comparisons are false, is refused as well.
    // Fractions such as 0.5 pass.
    if (!(line.qty > 0) || line.qty > kMaxQuantity) {
      throw WaiterOrderException(QStringLiteral("Invalid quantity for %1.").arg(item.name), 400);
    }
    const std::vector<ItemModifier> active = co_await modifierRepository->activeForItem(item.id);
    std::vector<CartModifier> chosen;
    // Walks the item's add-ons, not the ids sent, so each is taken once with its current name and
    // price. With 4 and 7 active, the ids 9, 4, 4 give only add-on 4.
    for (const ItemModifier& modifier : active) {
      if (std::find(line.modifierIds.begin(), line.modifierIds.end(), modifier.id) == line.modifierIds.end()) continue;
      chosen.push_back({.id = modifier.id, .name = modifier.name, .extraPrice = modifier.extraPrice});
    }
    built.push_back({.line = CartItem{.item = itemWithModifiers(item, chosen),
                                      .quantity = line.qty,
                                      .priceIncludesTax = item.priceIncludesTax || shopPricesIncludeTax,
                                      .modifiers = chosen},
                     .note = line.note.trimmed()});
  }
  co_return built;
}

// The lines already sent to the kitchen; none when the record is missing or unreadable.
std::vector<CartItem> sentLinesOf(const std::optional<HeldCart>& session) {
  if (!session || !session->row().lastKotItemsJson) return {};
  try {
    return HeldCartCodec::decode(*session->row().lastKotItemsJson);
  } catch (const HeldCartReadError&) {
    return {};
  }
}

QString withoutExceptionPrefix(QString text) {
  const qsizetype at = text.indexOf(QLatin1String("Exception: "));
  if (at >= 0) text.remove(at, 11);
  return text;
}

}  // namespace

// Takes the clock or one more than the last key, whichever is higher, so keys keep rising when two
// failures share a millisecond or the clock is set back. Two calls at 1000 ms give 1000000 and
// 1000001.
QString WaiterOrderIntake::nextNoticeKey(qint64 nowMillis) {
  lastNoticeMicros_ = std::max(nowMillis * 1000, lastNoticeMicros_ + 1);
  return QStringLiteral("waiter-kot:%1").arg(lastNoticeMicros_);
}

Task<WaiterOrderResult> WaiterOrderIntake::place(ProviderContainer* container, std::vector<WaiterOrderLine> lines,
                                                 QString tableId, QString waiter) {
  const WaiterRegisterAccess access(*container);
  Task<std::vector<DiningTable>> listing = access.diningTables();
  const std::vector<DiningTable> tables = co_await std::move(listing);
  waiterTableById(tables, tableId);
  // From here on the work goes by the host: session, ticket label, occupied mark and the table in
  // the result are the host's, also when the phone named a table merged into it.
  const QString hostId = access.hostOf(tableId);
  const DiningTable host = waiterTableById(tables, hostId);
  Task<std::vector<OrderedLine>> building = cartLinesOf(container, lines);
  const std::vector<OrderedLine> ordered = co_await std::move(building);
  // From the read of the session to the stored ticket no KOT of the register
  // runs, so it neither sends these lines too nor finds a record gone stale.
  std::optional<NumberTurn> sends;
  // An optional, so that reset can end the hold before the function does; an exception on the way
  // ends it by destroying it.
  sends.emplace(co_await access.holdKotSends());
  Task<std::optional<HeldCart>> loading = access.tableSession(hostId);
  const std::optional<HeldCart> session = co_await std::move(loading);
  // Merged into an empty cart, the next save would store it over the order the counter cannot read.
  if (session && !session->isReadable()) {
    throw WaiterOrderException(
        QStringLiteral("This table's order on the register cannot be read. Ask the counter to check it."), 409);
  }

  // Two lists in the same order: added goes into the table's lines and its sent record, printed
  // only onto the ticket. Tea with the note Less sugar prints as "Tea - Less sugar" and stays Tea
  // on the table.
  std::vector<CartItem> added;
  std::vector<CartItem> printed;
  for (const OrderedLine& entry : ordered) {
    added.push_back(entry.line);
    if (entry.note.isEmpty()) {
      printed.push_back(entry.line);
    } else {
      Item named = entry.line.item;
      named.name += QStringLiteral(" - ") + entry.note;
      printed.push_back(entry.line.copyWith({.item = named}));
    }
  }

  bool changed = false;
  try {
    std::vector<CartItem> tableLines;
    if (access.isOpenOnRegister(hostId)) {
      // Refused while changed is still false, so this 409 reaches the caller as it is and the
      // order may be sent again.
      if (!access.appendToRegister(added)) {
        throw WaiterOrderException(QStringLiteral("This table is being billed right now. Try again in a moment."), 409);
      }
      // Set before the save: the live cart already holds the lines, so a save that fails must not
      // pass for a refusal.
      changed = true;
      tableLines = access.registerLines();
    } else {
      tableLines = mergeCartLines(session ? session->lines() : std::vector<CartItem>{}, added);
    }
    // Saved before its KOT: the ticket moves the session's sent record as it is
    // stored, and a KOT that fails leaves the lines on the table, unsent.
    co_await access.saveTableSession(hostId, host.name, tableLines, std::nullopt, session);
    changed = true;

    const std::vector<CartItem> sent = sentLinesOf(session);
    KotOutcome outcome = KotOutcome::off;
    std::optional<QString> kotError;
    std::optional<UnconfirmedKot> unconfirmed;
    if (container->read(waiterPrintKotProvider)) {
      try {
        const QString label = access.labelFor(hostId);
        // The last argument is the new sent record, earlier lines plus these without their notes;
        // the flag before it tells whether the kitchen already had lines of this table.
        Task<WaiterKotSent> printing =
            access.printKot(added, printed, waiter, hostId, label, !sent.empty(), mergeCartLines(sent, added));
        const WaiterKotSent kot = co_await std::move(printing);
        outcome = kot.unconfirmed ? KotOutcome::unconfirmed : KotOutcome::printed;
        if (kot.unconfirmed) {
          unconfirmed = kot.unconfirmed;
          kotError = kot.notConfirmedReason;
        }
      } catch (...) {
        // co_await is not allowed in a catch handler, so the failure is only recorded here and the
        // notice follows below.
        const std::exception_ptr failure = std::current_exception();
        outcome = KotOutcome::failed;
        kotError = withoutExceptionPrefix(errorText(failure));
        AppLog::w(QStringLiteral("Waiter order KOT failed"), failure);
      }
    }
    // The ticket is settled, so the register's own KOTs need not wait for the notice and the table
    // update.
    sends.reset();
    if (outcome == KotOutcome::failed) {
      const QString key = nextNoticeKey(container->read(clockProvider)->nowMillis());
      std::shared_ptr<AppDatabase> database = container->read(appDatabaseProvider);
      try {
        // kotError is set wherever the outcome is failed. lines was copied into cartLinesOf, so
        // its size can still be read; it counts the order's lines, not units.
        co_await AppNotifier::raise(
            *database, {.title = QStringLiteral("KOT not printed: ") + host.name,
                        .kind = NotificationKind::info,
                        .dedupeKey = key,
                        .body = waiter + QStringLiteral(" sent ") + QString::number(lines.size()) +
                                QStringLiteral(" item(s). ") + *kotError,
                        .route = QStringLiteral("/billing")});
      } catch (...) {
        AppLog::w(QStringLiteral("The notice of a failed waiter KOT could not be stored"), std::current_exception());
      }
    }

    co_await access.markOccupied(hostId);

    Task<std::vector<DiningTable>> relisting = access.diningTables();
    const std::vector<DiningTable> now = co_await std::move(relisting);
    co_return WaiterOrderResult{.kot = outcome,
                                .kotError = kotError,
                                .table = waiterTableSnapshot(waiterTableById(now, hostId), tableLines, false, true),
                                .unconfirmedKot = unconfirmed};
  } catch (const WaiterOrderException&) {
    // Once something changed, even a refusal with its own status is wrapped; passed on bare, it
    // would tell the caller that nothing had happened.
    if (changed) throw WaiterOrderIncomplete(std::current_exception());
    throw;
  } catch (...) {
    if (changed) throw WaiterOrderIncomplete(std::current_exception());
    throw;
  }
}

}  // namespace morvado
