/*
 * Prints the UPI payment link for an id, a payee name and an amount, with an optional note,
 * working from its arguments alone without a database.
 */
#include "upi_command.h"

#include "posctl_command.h"

#include "domain/upi_payment_link.h"

#include <QString>

#include <cmath>
#include <iostream>
#include <optional>

namespace posctl {

int runUpiCommand(const std::vector<std::string>& arguments) {
  if (arguments.size() != 3 && arguments.size() != 4) {
    std::cerr << "posctl upi: give the UPI id, the payee name, the amount and optionally a note\n";
    return kBadInput;
  }
  // Parsed straight from the text into Money, so the amount never passes through a double on the
  // way.
  const std::optional<morvado::Money> amount = morvado::Money::parse(arguments[2]);
  if (!amount) {
    std::cerr << "posctl upi: the amount \"" << arguments[2] << "\" is not an amount of at most two decimals\n";
    return kBadInput;
  }
  // Three arguments leave the note absent, which is not the same as an empty fourth argument: that
  // one is passed on as an empty text.
  const std::optional<QString> note =
      arguments.size() == 4 ? std::optional<QString>(QString::fromStdString(arguments[3])) : std::nullopt;
  std::cout << morvado::buildUpiPaymentUri(QString::fromStdString(arguments[0]), QString::fromStdString(arguments[1]),
                                           *amount, note)
                   .toStdString()
            << '\n';
  return kSucceeded;
}

}  // namespace posctl
