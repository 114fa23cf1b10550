/*
 * Wraps a stored ticket row and decodes its item text once, at construction, so readers of the
 * lines share one result. The lines lose their signs there, so whether items were taken off is
 * found in the raw text instead. Stage and cancellation feed the late check, and toJson reports
 * them along with the lines.
 */
#include "features/kitchen/data/kitchen_ticket.h"

#include "features/billing/data/held_cart_codec.h"
#include "features/kitchen/data/kot_tickets.h"

#include <cmath>

namespace morvado {

namespace {

constexpr qint64 kLateMinutes = 15;

std::vector<KitchenLine> kitchenLinesOf(const QString& itemsJson) {
  std::vector<KitchenLine> lines;
  try {
    for (const CartItem& line : HeldCartCodec::decode(itemsJson)) {
      // + 0.0 turns a negative zero into 0.
      lines.push_back({line.item.name, std::fabs(line.quantity) + 0.0});
    }
  } catch (const HeldCartReadError&) {
    // Unreadable items give a ticket without lines instead of an exception, so one such row does
    // not stop a whole list of tickets from being built.
    lines.clear();
  }
  return lines;
}

nlohmann::ordered_json textOrNull(const std::optional<QString>& text) {
  return text ? nlohmann::ordered_json(text->toStdString()) : nlohmann::ordered_json(nullptr);
}

}  // namespace

// The lines are read from row_, not from the moved-from parameter, so row_ must stay declared
// before lines_: members are initialised in declaration order.
KitchenTicket::KitchenTicket(KotTicket row) : row_(std::move(row)), lines_(kitchenLinesOf(row_.itemsJson)) {}

// The search needs no decoding, but it relies on compact JSON: "qty":-2 matches, while a blank
// after the colon would not.
bool KitchenTicket::isCancellation() const { return row_.itemsJson.contains(QStringLiteral("\"qty\":-")); }

bool KitchenTicket::orderCancelled() const { return row_.status == kKotCancelled; }

qint64 KitchenTicket::waitingMinutes(const QDateTime& now) const { return row_.createdAt.secsTo(now) / 60; }

bool KitchenTicket::isLate(const QDateTime& now) const {
  // Minutes are cut to whole ones first, so 14 min 59 s counts as 14 and is not late; 15 min 0 s
  // is.
  return !isCancelled() && status() != KitchenStatus::ready && waitingMinutes(now) >= kLateMinutes;
}

nlohmann::ordered_json KitchenTicket::toJson() const {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  json["id"] = row_.id;
  json["kotNo"] = row_.kotNo;
  json["table"] = textOrNull(row_.tableLabel);
  // The Z is literal text in the format, so the time must be converted to UTC first or it would be
  // labelled wrongly.
  json["createdAt"] =
      row_.createdAt.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'")).toStdString();
  json["staff"] = textOrNull(row_.staffName);
  json["isAddOn"] = row_.isAddOn;
  json["kitchenStatus"] = kitchenStatusStorage(status()).toStdString();
  json["cancellation"] = isCancellation();
  json["orderCancelled"] = orderCancelled();
  nlohmann::ordered_json lines = nlohmann::ordered_json::array();
  for (const KitchenLine& line : lines_) {
    nlohmann::ordered_json entry = nlohmann::ordered_json::object();
    entry["name"] = line.name.toStdString();
    entry["qty"] = line.qty;
    lines.push_back(std::move(entry));
  }
  json["lines"] = std::move(lines);
  return json;
}

}  // namespace morvado
