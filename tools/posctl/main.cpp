// posctl: the register's sums and texts from the command line, for people
// checking them without the UI and for the tests.
//
//   build/tools/posctl cart tests/fixtures/cart_worked_example.json
//
// A new command is one more entry in kCommands.
#include "backup_commands.h"
#include "cart_command.h"
#include "catalogue_commands.h"
#include "checkout_command.h"
#include "return_command.h"
#include "gst_commands.h"
#include "gstr1_command.h"
#include "kot_delta_command.h"
#include "pdf_commands.h"
#include "posctl_command.h"
#include "receipt_commands.h"
#include "report_command.h"
#include "search_command.h"
#include "staff_commands.h"
#include "upi_command.h"
#include "waiter_serve_command.h"

#include "core/utils/owner_only_files.h"

#include <array>
#include <iostream>
#include <string>
#include <vector>

namespace {

// The table main searches and usage prints, so an entry both makes a command callable and
// documents it; the order here is the order of the printed list. An entry holds the name, the
// argument text, the summary and the function to run, in that order. The argument text is only
// shown: nothing in this table checks arguments against it, so a change to a command's own parsing
// has to be repeated here by hand. The array takes its size from the entries, and each must be a
// posctl::Command built from constants for constexpr to hold.
constexpr std::array kCommands{
    posctl::Command{"cart", "<fixture.json>", "prices a cart: each line, then the cart's totals",
                    posctl::runCartCommand},
    posctl::Command{"checkout", "<database.sqlite> <cart.json> [--preferences <file>]",
                    "writes the cart as one bill into the database and prints it", posctl::runCheckoutCommand},
    posctl::Command{"return", "<database.sqlite> <bill id> [--all | --line <n> <qty>] [--preferences <file>]",
                    "returns the bill or one line of it and prints the refund", posctl::runReturnCommand},
    posctl::Command{"gstin", "<text>", "whether the text is a valid GSTIN and its state, or why not",
                    posctl::runGstinCommand},
    posctl::Command{"fy", "<YYYY-MM-DD>", "the financial year of a date, as GST numbers name it",
                    posctl::runFinancialYearCommand},
    posctl::Command{"upi", "<id> <name> <amount> [note]", "the UPI payment link of a bill's QR code",
                    posctl::runUpiCommand},
    posctl::Command{"escpos", "<bill.json> [--mm 58|80|104] [--raster] [--no-cut] [--feed N] [-o file]",
                    "the bill's receipt bytes: ESC/POS text, or a raster image", posctl::runEscposCommand},
    posctl::Command{"kot", "<bill.json> [--mm 58|80|104] [--no-cut] [-o file]",
                    "the kitchen ticket bytes of the bill's lines", posctl::runKotCommand},
    posctl::Command{"test-page", "[--mm 58|80|104] [--no-cut] [--at yyyy-MM-ddTHH:mm] [-o file]",
                    "the printer test page bytes", posctl::runTestPageCommand},
    posctl::Command{"kot-delta", "<sent.json> <current.json>",
                    "what a table's next KOT carries: the lines added, then the lines removed",
                    posctl::runKotDeltaCommand},
    posctl::Command{"pdf-receipt", "<bill.json> [--mm 58|80|104] [-o file]",
                    "the bill's roll PDF receipt, as strict mode prints it", posctl::runPdfReceiptCommand},
    posctl::Command{"pdf-kot", "<bill.json> [--mm 58|80|104] [--title TEXT] [-o file]",
                    "the roll PDF kitchen ticket of the bill's lines", posctl::runPdfKotCommand},
    posctl::Command{"a4", "<bill.json> [-o file]", "the bill's A4 invoice PDF", posctl::runA4InvoiceCommand},
    posctl::Command{"labels", "<items.json> [--size small|medium|large] [--type code128|ean13|qr] [--sheet] [-o file]",
                    "item price labels, or an A4 sheet of stickers, as PDF", posctl::runLabelsCommand},
    posctl::Command{"seed", "<db> <kind>", "the shop kind's sample catalogue, into an empty catalogue",
                    posctl::runSeedCommand},
    posctl::Command{"items-export", "<db> <file.csv|file.xlsx> [--preferences <file>]", "every item as an items sheet",
                    posctl::runItemsExportCommand},
    posctl::Command{"items-import", "<db> <file> [--apply] [--no-update] [--no-stock] [--preferences <file>]",
                    "plans an items sheet's import, and with --apply writes it", posctl::runItemsImportCommand},
    posctl::Command{"report", "<db> --from <YYYY-MM-DD> --to <YYYY-MM-DD> --query daily|tender|hsn|top|profit",
                    "one sales report over the local days from..to, as JSON", posctl::runReportCommand},
    posctl::Command{"gstr1", "<db> --period YYYY-MM --xlsx <out.xlsx> [--preferences <file>]",
                    "the month's GST return as the GSTR-1 workbook", posctl::runGstr1Command},
    posctl::Command{"search", "<db> <text>", "the items the register's search finds for the text",
                    posctl::runSearchCommand},
    posctl::Command{"waiter-serve", "<db> [--port N] [--discovery-port N] [--preferences <file>]",
                    "the waiter server on the file until stopped; \"approve\" on standard input allows waiting devices",
                    posctl::runWaiterServeCommand},
    posctl::Command{"staff-add", "<db> <name> <pin> [--role manager|cashier]",
                    "adds a staff member with a PIN (4 to 6 digits); prints the new id", posctl::runStaffAddCommand},
    posctl::Command{"staff-verify", "<db> <pin>", "the name of the active member with this PIN, or exit status 1",
                    posctl::runStaffVerifyCommand},
    posctl::Command{"backup", "<db> <out.zip> [--preferences <file>]",
                    "the register's backup archive: database, settings, sales CSV, pictures and branding",
                    posctl::runBackupCommand},
    posctl::Command{"restore", "<archive.zip> <db> [--preferences <file>]",
                    "puts a backup archive back in place of the database; a refused archive changes nothing",
                    posctl::runRestoreCommand},
};

// Lists the whole table on standard error, one command to a line, which keeps the list out of a
// file or pipe that standard output was sent to. It returns the bad-input status, 2, instead of
// exiting, so that main can end with it directly in both of its failing cases: no command given,
// and a name that is not in the table.
int usage() {
  std::cerr << "usage: posctl <command> <arguments>\n";
  for (const posctl::Command& command : kCommands) {
    std::cerr << "  " << command.name << " " << command.usage << "  " << command.summary << '\n';
  }
  return posctl::kBadInput;
}

}  // namespace

// Picks the command by argv[1], hands it the remaining arguments and makes its return value the
// exit status. For `posctl fy 2025-04-01`, argc is 3, the name is "fy" and the command receives a
// vector holding just "2025-04-01".
int main(int argc, char** argv) {
  // What posctl writes (a database, a backup, a restored register) is the register's: its owner's alone.
  morvado::keepNewFilesToOwner();
  // This has to come before argv[1] is made into a string: with argc 1 that element is the null
  // pointer that ends argv.
  if (argc < 2) return usage();
  const std::string name = argv[1];
  for (const posctl::Command& command : kCommands) {
    // The match is exact, so "pdf" does not find "pdf-kot", and the first match wins: a second
    // entry with the same name would be listed but not run. The range starts after the command's
    // name; with argc 2 both its ends meet and the command gets an empty vector, so each command
    // must check the number of its arguments before it indexes them.
    if (command.name == name) return command.run(std::vector<std::string>(argv + 2, argv + argc));
  }
  // Reached only when the loop found no match, since a match returns from inside it.
  std::cerr << "posctl: no command \"" << name << "\"\n";
  return usage();
}
