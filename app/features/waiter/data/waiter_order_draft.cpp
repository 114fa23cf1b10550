/*
 * Holds an order while the waiter puts it together. Adding an item either joins it to a line with
 * the same key or appends a new line, and totals are worked out from the lines on demand. Each
 * effective change draws a new order id, while an untouched draft keeps its id, so sending it
 * again can use the same one.
 */
#include "features/waiter/data/waiter_order_draft.h"

#include "features/waiter/data/waiter_client.h"

#include <QStringList>

#include <algorithm>

namespace morvado {

// Identifies lines that may be merged. Item 7 with add-ons 12 and 3 and the note "no salt" gives
// "7|3,12|no salt"; sorting the ids makes the picking order irrelevant.
QString WaiterDraftLine::key() const {
  std::vector<std::int64_t> ids;
  for (const WaiterModifier& modifier : modifiers) ids.push_back(modifier.id);
  std::sort(ids.begin(), ids.end());
  QStringList idTexts;
  for (std::int64_t id : ids) idTexts << QString::number(id);
  return QString::number(item.id) + QLatin1Char('|') + idTexts.join(QLatin1Char(',')) + QLatin1Char('|') +
         note.value_or(QString());
}

QString WaiterDraftLine::label() const {
  if (modifiers.empty()) return item.name;
  QStringList names;
  for (const WaiterModifier& modifier : modifiers) names << modifier.name;
  return item.name + QStringLiteral(" (+") + names.join(QStringLiteral(", +")) + QLatin1Char(')');
}

double WaiterDraftLine::unitPrice() const {
  double price = item.price;
  for (const WaiterModifier& modifier : modifiers) price += modifier.extraPrice;
  return price;
}

Money WaiterDraftLine::total() const { return Money::fromRupees(item.lineTotal(unitPrice(), qty)); }

// Carries only ids, quantity and note, no names or prices. An absent note is sent as empty text.
WaiterOrderLine WaiterDraftLine::orderLine() const {
  WaiterOrderLine line{.itemId = item.id, .qty = qty, .note = note.value_or(QString())};
  for (const WaiterModifier& modifier : modifiers) line.modifierIds.push_back(modifier.id);
  return line;
}

WaiterOrderDraft::WaiterOrderDraft() : orderId_(newWaiterOrderId()) {}

void WaiterOrderDraft::add(const WaiterMenuItem& item, std::vector<WaiterModifier> modifiers,
                           std::optional<QString> note, double qty) {
  // The label lists add-ons as the item does, whatever order they were picked in.
  std::vector<WaiterModifier> ordered;
  // Takes the item's own entries, not the caller's, so a picked add-on that the item does not list
  // is dropped.
  for (const WaiterModifier& listed : item.modifiers) {
    if (std::any_of(modifiers.begin(), modifiers.end(), [&](const WaiterModifier& m) { return m.id == listed.id; }))
      ordered.push_back(listed);
  }
  // A note of blanks only becomes none, and outer blanks are cut, so " no salt " merges with "no
  // salt".
  if (note) {
    note = note->trimmed();
    if (note->isEmpty()) note.reset();
  }
  WaiterDraftLine line{.item = item, .modifiers = std::move(ordered), .note = std::move(note), .qty = qty};
  const QString key = line.key();
  auto same = std::find_if(lines_.begin(), lines_.end(), [&](const WaiterDraftLine& l) { return l.key() == key; });
  if (same != lines_.end()) {
    same->qty += qty;
  } else {
    lines_.push_back(std::move(line));
  }
  orderId_ = newWaiterOrderId();
}

void WaiterOrderDraft::step(std::size_t index, double delta) {
  // Returns before a new id is drawn, since nothing has changed.
  if (index >= lines_.size()) return;
  lines_[index].qty += delta;
  // A line never stays at zero or below: quantity 1 stepped by -1 is removed, and so is 0.5
  // stepped by -1.
  if (lines_[index].qty <= 0) lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(index));
  orderId_ = newWaiterOrderId();
}

// One item can sit on several lines with different add-ons or notes, so all of them are summed.
double WaiterOrderDraft::quantityOf(std::int64_t itemId) const {
  double sum = 0;
  for (const WaiterDraftLine& line : lines_) {
    if (line.item.id == itemId) sum += line.qty;
  }
  return sum;
}

double WaiterOrderDraft::units() const {
  double sum = 0;
  for (const WaiterDraftLine& line : lines_) sum += line.qty;
  return sum;
}

// Adds up the lines' own totals, so the sum agrees with the amounts of the single lines; an empty
// draft gives a default Money.
Money WaiterOrderDraft::total() const {
  Money sum;
  for (const WaiterDraftLine& line : lines_) sum += line.total();
  return sum;
}

std::vector<WaiterOrderLine> WaiterOrderDraft::orderLines() const {
  std::vector<WaiterOrderLine> lines;
  for (const WaiterDraftLine& line : lines_) lines.push_back(line.orderLine());
  return lines;
}

}  // namespace morvado
