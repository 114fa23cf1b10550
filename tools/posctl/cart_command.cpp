/*
 * Reads one cart fixture and prints the amounts BillingState and its lines work out, one row per
 * line followed by the totals of the whole cart. Nothing is calculated here, so the output shows
 * the cart code's own results.
 */
#include "cart_command.h"

#include "cart_fixture.h"
#include "posctl_command.h"

#include "core/utils/double_text.h"

#include <iostream>

namespace posctl {

namespace {

// Prints the rupee value through doubleToText rather than the stream, whose default of six
// significant digits would shorten 12345.67 to 12345.7.
std::string number(morvado::Money value) { return morvado::doubleToText(value.rupees()).toStdString(); }

}  // namespace

int runCartCommand(const std::vector<std::string>& arguments) {
  if (arguments.size() != 1) {
    std::cerr << "posctl cart: give one cart fixture file\n";
    return kBadInput;
  }
  morvado::BillingState cart;
  try {
    cart = readCartFixture(QString::fromStdString(arguments.front()));
  } catch (const CartFixtureError& error) {
    std::cerr << "posctl cart: " << error.what() << '\n';
    return kBadInput;
  }
  // Lines are numbered from 1 in cart order; an empty cart prints only the totals.
  for (std::size_t index = 0; index < cart.items.size(); ++index) {
    const morvado::CartItem& line = cart.items[index];
    std::cout << "line " << index + 1 << " " << line.item.name.toStdString() << ": itemDiscount "
              << number(line.itemDiscount()) << ", total " << number(line.total()) << ", itemTax "
              << number(line.itemTax()) << '\n';
  }
  std::cout << "itemsTotal " << number(cart.itemsTotal()) << '\n'
            << "appliedDiscount " << number(cart.appliedDiscount()) << '\n'
            << "taxAmount " << number(cart.taxAmount()) << '\n'
            << "totalDiscount " << number(cart.totalDiscount()) << '\n'
            << "subtotal " << number(cart.subtotal()) << '\n'
            << "total " << number(cart.total()) << '\n';
  return kSucceeded;
}

}  // namespace posctl
