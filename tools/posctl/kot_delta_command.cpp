/*
 * Compares two cart fixtures, the one already sent to the kitchen and the current one, and prints
 * the lines added and removed. Both are read before anything is printed, so a fault in either
 * gives an error and no partial result.
 */
#include "kot_delta_command.h"

#include "cart_fixture.h"
#include "posctl_command.h"

#include "features/hardware/data/receipt_texts.h"
#include "features/kitchen/data/kot_delta.h"

#include <iostream>

namespace posctl {

namespace {

void printKotDeltaLines(const char* heading, const std::vector<morvado::CartItem>& lines) {
  // The heading is printed even when there are no lines, so the output has both sections each
  // time.
  std::cout << heading << '\n';
  for (const morvado::CartItem& line : lines) {
    // As the kitchen's slip prints it.
    std::cout << "  " << line.item.name.toStdString() << " " << morvado::formatReceiptQty(line.quantity).toStdString()
              << '\n';
  }
}

}  // namespace

int runKotDeltaCommand(const std::vector<std::string>& arguments) {
  if (arguments.size() != 2) {
    std::cerr << "posctl kot-delta: give the sent cart fixture and the current one\n";
    return kBadInput;
  }
  std::vector<morvado::CartItem> sent;
  std::vector<morvado::CartItem> current;
  try {
    sent = readCartFixture(QString::fromStdString(arguments[0])).items;
    current = readCartFixture(QString::fromStdString(arguments[1])).items;
  } catch (const CartFixtureError& error) {
    std::cerr << "posctl kot-delta: " << error.what() << '\n';
    return kBadInput;
  }
  printKotDeltaLines("added", morvado::kotDelta(sent, current));
  // The same comparison with the carts swapped: what the sent cart has beyond the current one is
  // what was taken off.
  printKotDeltaLines("removed", morvado::kotDelta(current, sent));
  return kSucceeded;
}

}  // namespace posctl
