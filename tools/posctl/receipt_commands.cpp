/*
 * Builds the bytes a thermal printer gets for a receipt, a kitchen ticket or a test page. A shared
 * parser turns the arguments into options, a bill fixture is loaded where the command needs one, a
 * formatter makes the bytes, and these go to a file or standard output. Errors in arguments or
 * fixtures are thrown from wherever they are found and turned into a message and the bad-input
 * status by one wrapper around each command.
 */
#include "receipt_commands.h"

#include "bill_fixture.h"
#include "command_output.h"
#include "kot_header.h"
#include "posctl_command.h"

#include "core/utils/run_task.h"
#include "features/hardware/data/raster_text_receipt.h"
#include "features/hardware/data/raw_kot_text.h"
#include "features/hardware/data/raw_receipt_text.h"
#include "features/hardware/data/raw_test_page.h"
#include "features/hardware/data/receipt_print_preparation.h"
#include "features/hardware/data/strict_receipt_bytes.h"

#include <iostream>
#include <optional>
#include <stdexcept>

namespace posctl {

namespace {

using namespace morvado;

struct PrintOptions {
  std::optional<std::string> fixture;
  int paperWidthMm = 80;
  bool raster = false;
  bool strict = false;
  bool autoCut = true;
  int feedLines = 5;
  std::optional<QDateTime> at;
  std::optional<std::string> output;
};

// What a command takes beyond --mm, -o and --no-cut, which the parser accepts for all three. The
// raster flag covers --strict too.
struct PrintAccepted {
  bool fixture = false;
  bool raster = false;
  bool feed = false;
  bool at = false;
};

// Refuses text that is not wholly a number, such as "5.5" or "5mm", and numbers too large for an
// int. It sets no range: "-1" passes, so callers check their own limits.
int wholeNumber(const std::string& text, const std::string& option) {
  bool isNumber = false;
  const int value = QString::fromStdString(text).toInt(&isNumber);
  if (!isNumber) throw UsageError(option + " takes a whole number, not \"" + text + "\"");
  return value;
}

PrintOptions parsePrintOptions(const std::vector<std::string>& arguments, PrintAccepted accepted) {
  PrintOptions options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Moves i on to the value and returns it, so the loop skips it afterwards. In "--feed 3
    // bill.json" the 3 is used up here and bill.json is the next argument seen. An option at the
    // very end has no value and is refused before i moves.
    const auto value = [&]() -> const std::string& {
      if (i + 1 >= arguments.size()) throw UsageError(argument + " needs a value");
      return arguments[++i];
    };
    if (argument == "--mm") {
      options.paperWidthMm = wholeNumber(value(), argument);
      if (options.paperWidthMm != 58 && options.paperWidthMm != 80 && options.paperWidthMm != 104) {
        throw UsageError("--mm takes 58, 80 or 104");
      }
    } else if (argument == "-o") {
      options.output = value();
    } else if (argument == "--no-cut") {
      options.autoCut = false;
    } else if (argument == "--raster" && accepted.raster) {
      options.raster = true;
    } else if (argument == "--strict" && accepted.raster) {
      options.strict = true;
    } else if (argument == "--feed" && accepted.feed) {
      options.feedLines = wholeNumber(value(), argument);
      // Both ends are allowed: 0 asks for no feed lines, while 256 and -1 are refused.
      if (options.feedLines < 0 || options.feedLines > 255) throw UsageError("--feed takes 0 to 255 lines");
    } else if (argument == "--at" && accepted.at) {
      const QString text = QString::fromStdString(value());
      const QDateTime at = QDateTime::fromString(text, Qt::ISODate);
      if (!at.isValid()) throw UsageError("--at takes a local date and time such as 2025-03-05T09:07");
      // Only the first argument without a leading dash becomes the fixture. A further one, or any
      // at all for the test page, falls through to the unknown argument error.
      options.at = at;
    } else if (accepted.fixture && !options.fixture && !argument.starts_with('-')) {
      options.fixture = argument;
    } else {
      throw UsageError("unknown argument \"" + argument + "\"");
    }
  }
  if (accepted.fixture && !options.fixture) throw UsageError("give one bill fixture file");
  // Checked after the loop so that the two options clash in whichever order they were given.
  if (options.raster && options.strict) throw UsageError("--raster and --strict are two different jobs: give one");
  return options;
}

int runEscpos(const std::vector<std::string>& arguments) {
  const PrintOptions options = parsePrintOptions(arguments, {.fixture = true, .raster = true, .feed = true});
  const BillFixture fixture = readBillFixture(QString::fromStdString(*options.fixture));
  // Kept in a named variable so that what it returns lives until the receipt has been built and
  // written.
  const auto application = offscreenApplication();
  // The categories are passed on only if the shop prints category-wise; otherwise the map is
  // empty, even when the fixture lists categories.
  RawReceiptJob job{
      .bill = fixture.bill,
      .items = fixture.items,
      .profile = fixture.shop,
      .autoCut = options.autoCut,
      .categoryNameByItemId = fixture.shop.printCategoryWise ? fixture.categories : CategoryNameByItemId{},
      .currencySymbol = fixture.currencySymbol,
      .feedLines = options.feedLines,
      .format = ReceiptFormatSettings::fromProfile(fixture.shop),
      .paperWidthMm = options.paperWidthMm,
      .footerLines = resolveReceiptFooterLines(fixture.shop),
      .symbolOnTotalOnly = fixture.symbolOnTotalOnly,
  };
  // The job is moved into exactly one builder: this branch returns, and the conditional below
  // evaluates only the side it chooses. The job must not be read after either.
  if (options.strict) return writeOutput(runTaskToCompletion(buildStrictReceiptBytes(std::move(job))), options.output, "escpos");
  const QByteArray bytes = runTaskToCompletion(options.raster ? buildRasterReceiptBytes(std::move(job))
                                                              : buildRawReceiptBytes(std::move(job)));
  return writeOutput(bytes, options.output, "escpos");
}

int runKot(const std::vector<std::string>& arguments) {
  const PrintOptions options = parsePrintOptions(arguments, {.fixture = true});
  const BillFixture fixture = readBillFixture(QString::fromStdString(*options.fixture));
  // The ticket takes no feed count, which is why runKot does not accept --feed. The time printed
  // is the bill's own, so the same fixture gives the same time on each run.
  const QByteArray bytes = formatKot(options.autoCut, kotHeaderLines(fixture.bill), kotLines(fixture.items),
                                     options.paperWidthMm, fixture.shop, QStringLiteral("KITCHEN ORDER"),
                                     fixture.bill.billDateTime);
  return writeOutput(bytes, options.output, "kot");
}

int runTestPage(const std::vector<std::string>& arguments) {
  const PrintOptions options = parsePrintOptions(arguments, {.at = true});
  // Without --at the page carries the current time, so two runs can differ; comparing bytes needs
  // a fixed --at.
  const QDateTime at = options.at.value_or(QDateTime::currentDateTime());
  return writeOutput(getTestPrintBytes(options.autoCut, options.paperWidthMm, at), options.output, "test-page");
}

// Passes on the status of Run when it returns. The two caught errors print one line to standard
// error, for example "posctl kot: give one bill fixture file", and then reach the bad-input status
// after the try block.
template <int (*Run)(const std::vector<std::string>&)>
int reportingReceiptErrors(const std::vector<std::string>& arguments, const char* command) {
  try {
    return Run(arguments);
  } catch (const UsageError& error) {
    std::cerr << "posctl " << command << ": " << error.what() << '\n';
  } catch (const BillFixtureError& error) {
    std::cerr << "posctl " << command << ": " << error.what() << '\n';
  }
  return kBadInput;
}

}  // namespace

int runEscposCommand(const std::vector<std::string>& arguments) {
  return reportingReceiptErrors<runEscpos>(arguments, "escpos");
}

int runKotCommand(const std::vector<std::string>& arguments) { return reportingReceiptErrors<runKot>(arguments, "kot"); }

int runTestPageCommand(const std::vector<std::string>& arguments) {
  return reportingReceiptErrors<runTestPage>(arguments, "test-page");
}

}  // namespace posctl
