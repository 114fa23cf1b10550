// posctl's printer commands: the exact bytes the register sends to a thermal
// printer, to a file (-o) or to standard output.
//
//   posctl escpos <bill.json> [--mm 58|80|104] [--raster] [--no-cut] [--feed N] [-o out.bin]
//   posctl kot <bill.json> [--mm 58|80|104] [--no-cut] [-o out.bin]
//   posctl test-page [--mm 58|80|104] [--no-cut] [--at 2025-03-05T09:07] [-o out.bin]
//
// `escpos` prints the bill's receipt as ESC/POS text, or with --raster as the
// raster image of that text. `kot` prints the kitchen ticket of the bill's
// lines, headed by its number, table, order type and cashier, at the bill's
// time. The paper is 80 mm, the receipt feeds 5 lines and every job ends with
// the cut unless told otherwise. The bill fixture's form is in bill_fixture.h;
// a relative "logoPath" is taken from the fixture's folder.
#pragma once

#include <string>
#include <vector>

namespace posctl {

int runEscposCommand(const std::vector<std::string>& arguments);
int runKotCommand(const std::vector<std::string>& arguments);
int runTestPageCommand(const std::vector<std::string>& arguments);

}  // namespace posctl
