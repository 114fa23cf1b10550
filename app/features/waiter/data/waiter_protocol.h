// The records that travel between the register's waiter server and the phones
// (the waiter app and the web pages), as JSON objects with their keys in a
// fixed order. Decimal fields always carry a fraction ("qty": 2.0); readers
// take any number for either kind and truncate integers toward zero.
//
//   Json reply = WaiterOrderResult{.kot = KotOutcome::printed, .table = table}.toJson();
//   WaiterOrderLine line = WaiterOrderLine::fromJson(body["lines"][0]);   // JsonFieldError when malformed
//
// Optional keys are written only when they carry something ("billed" only when
// true, "modifiers" only when there are some); readers give their defaults.
#pragma once

#include <nlohmann/json.hpp>

#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace morvado {

struct WaiterTableLine {
  QString name;  // as the cart holds it, add-ons suffix included
  double qty = 0;
  double total = 0;

  nlohmann::ordered_json toJson() const;
  static WaiterTableLine fromJson(const nlohmann::ordered_json& json);
  bool operator==(const WaiterTableLine&) const = default;
};

struct WaiterTable {
  QString id;
  QString name;
  bool occupied = false;  // has running lines
  bool billed = false;    // its bill was printed and it still has running lines
  double itemCount = 0;
  double total = 0;
  std::vector<WaiterTableLine> lines;  // only in a snapshot asked for with lines

  nlohmann::ordered_json toJson() const;
  static WaiterTable fromJson(const nlohmann::ordered_json& json);
  bool operator==(const WaiterTable&) const = default;
};

struct WaiterCategory {
  std::int64_t id = 0;
  QString name;

  nlohmann::ordered_json toJson() const;
  static WaiterCategory fromJson(const nlohmann::ordered_json& json);
  bool operator==(const WaiterCategory&) const = default;
};

struct WaiterModifier {
  std::int64_t id = 0;
  QString name;
  double extraPrice = 0;  // per unit

  nlohmann::ordered_json toJson() const;
  static WaiterModifier fromJson(const nlohmann::ordered_json& json);
  bool operator==(const WaiterModifier&) const = default;
};

struct WaiterMenuItem {
  std::int64_t id = 0;
  QString name;
  double price = 0;  // the catalogue price, before add-ons and discounts
  std::int64_t categoryId = 0;
  bool available = true;
  std::vector<WaiterModifier> modifiers;
  double tax = 0;  // percent
  bool taxIncl = false;
  double discPct = 0;
  double discAmt = 0;  // per unit; above 0 it wins over discPct

  nlohmann::ordered_json toJson() const;
  static WaiterMenuItem fromJson(const nlohmann::ordered_json& json);
  // The phone's estimate of a line: discount (never above the gross), then tax
  // when the price excludes it, rounded once to hundredths.
  double lineTotal(double unitPrice, double qty) const;
  bool operator==(const WaiterMenuItem&) const = default;
};

struct WaiterMenu {
  QString currency = QStringLiteral("₹");
  std::vector<WaiterCategory> categories;
  std::vector<WaiterMenuItem> items;
  std::vector<WaiterTable> tables;

  static WaiterMenu fromJson(const nlohmann::ordered_json& json);
};

struct WaiterOrderLine {
  std::int64_t itemId = 0;
  double qty = 0;
  std::vector<std::int64_t> modifierIds;
  QString note;  // trimmed; empty is no note

  nlohmann::ordered_json toJson() const;
  static WaiterOrderLine fromJson(const nlohmann::ordered_json& json);
  bool operator==(const WaiterOrderLine&) const = default;
};

// unconfirmed: the kitchen printer took the ticket but did not confirm it printed;
// it counts as sent, and only a person at the counter prints it again.
enum class KotOutcome { printed, off, failed, unconfirmed };

const char* kotOutcomeName(KotOutcome outcome);
// The first outcome of that exact name; failed for none or any other text.
KotOutcome kotOutcomeFromName(const std::optional<QString>& name);

// The ticket of an unconfirmed KOT, for the counter's "Retry" and "Mark as sent".
struct UnconfirmedKot {
  std::int64_t ticketId = 0;
  std::int64_t kotNo = 0;
  bool operator==(const UnconfirmedKot&) const = default;
};

struct WaiterOrderResult {
  KotOutcome kot = KotOutcome::failed;
  std::optional<QString> kotError;  // failed: why it did not print; unconfirmed: why it is not confirmed
  WaiterTable table;
  std::optional<UnconfirmedKot> unconfirmedKot;  // the register's own, never sent to the phone

  nlohmann::ordered_json toJson() const;
  static WaiterOrderResult fromJson(const nlohmann::ordered_json& json);
};

// A sentence for the other side and the HTTP status that goes with it.
class WaiterStatusError : public std::runtime_error {
 public:
  WaiterStatusError(const QString& message, int status)
      : std::runtime_error(message.toStdString()), message_(message), status_(status) {}
  const QString& message() const { return message_; }
  int status() const { return status_; }

 private:
  QString message_;
  int status_;
};

// A refusal on the register's request path: answered with `status` and {"error": message}.
class WaiterOrderException : public WaiterStatusError {
 public:
  using WaiterStatusError::WaiterStatusError;
};

// A failure the phone shows as it is; status 0 when the register could not be reached.
class WaiterApiException : public WaiterStatusError {
 public:
  using WaiterStatusError::WaiterStatusError;
};

}  // namespace morvado
