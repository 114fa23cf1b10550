/*
 * Draws bills and item labels as PDF, or labels as printer bytes, from JSON fixtures. Every
 * command takes the same path: one shared parser reads the arguments, the fixture file is loaded,
 * an offscreen application is set up, and the drawing task is run to its end before the bytes go
 * to the output. Bad arguments and bad fixtures travel as exceptions to one wrapper, which prints
 * them under the command's name and returns the bad-input status.
 */
#include "pdf_commands.h"

#include "bill_fixture.h"
#include "command_output.h"
#include "kot_header.h"
#include "label_fixture.h"
#include "posctl_command.h"

#include "core/utils/run_task.h"
#include "features/hardware/data/a4_invoice_pdf.h"
#include "features/hardware/data/label_print_service.h"
#include "features/hardware/data/pdf_receipt_generator.h"
#include "features/hardware/data/receipt_print_preparation.h"

#include <iostream>
#include <map>
#include <optional>
#include <stdexcept>

namespace posctl {

namespace {

using namespace morvado;

// One set of options for all four commands. A field whose option a command does not accept keeps
// its default here, so a command must not read it as the user's choice.
struct PdfOptions {
  std::optional<std::string> fixture;
  int paperWidthMm = 80;
  QString title = QStringLiteral("KITCHEN ORDER");
  LabelSize size = LabelSize::medium;
  LabelBarcodeType type = LabelBarcodeType::code128;
  bool sheet = false;
  bool raw = false;
  std::optional<std::string> output;
};

// Which groups of options a command takes; what it leaves out stays false. The A4 invoice passes
// an empty one, so it takes only the fixture and -o.
struct PdfAccepted {
  bool paper = false;
  bool title = false;
  bool labels = false;
};

// Looks the text up exactly as typed, so "80" is a paper width while "80mm" and "080" are refused.
// The option's name is passed along only for the message.
template <class T>
T named(const std::map<std::string, T>& names, const std::string& text, const std::string& option) {
  const auto found = names.find(text);
  if (found == names.end()) throw UsageError(option + " does not take \"" + text + "\"");
  return found->second;
}

PdfOptions parsePdfOptions(const std::vector<std::string>& arguments, PdfAccepted accepted) {
  static const std::map<std::string, int> papers{{"58", 58}, {"80", 80}, {"104", 104}};
  static const std::map<std::string, LabelSize> sizes{
      {"small", LabelSize::small}, {"medium", LabelSize::medium}, {"large", LabelSize::large}};
  static const std::map<std::string, LabelBarcodeType> types{
      {"code128", LabelBarcodeType::code128}, {"ean13", LabelBarcodeType::ean13}, {"qr", LabelBarcodeType::qrCode}};
  PdfOptions options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Steps i on to the option's value, so the loop does not read that value as an argument of its
    // own. With "--mm 58 bill.json", i goes from 0 to 1 here and the loop goes on at 2. The
    // argument reference stays bound to the option itself, so messages still name "--mm" after the
    // step. The value is taken even if it begins with a dash.
    const auto value = [&]() -> const std::string& {
      if (i + 1 >= arguments.size()) throw UsageError(argument + " needs a value");
      return arguments[++i];
    };
    if (argument == "-o") {
      options.output = value();
    } else if (argument == "--mm" && accepted.paper) {
      options.paperWidthMm = named(papers, value(), argument);
    } else if (argument == "--raw" && accepted.labels) {
      options.raw = true;
    } else if (argument == "--title" && accepted.title) {
      options.title = QString::fromStdString(value());
    } else if (argument == "--size" && accepted.labels) {
      options.size = named(sizes, value(), argument);
    } else if (argument == "--type" && accepted.labels) {
      options.type = named(types, value(), argument);
    } else if (argument == "--sheet" && accepted.labels) {
      options.sheet = true;
    } else if (!options.fixture && !argument.starts_with('-')) {
      options.fixture = argument;
    } else {
      throw UsageError("unknown argument \"" + argument + "\"");
    }
  }
  if (!options.fixture) throw UsageError("give one fixture file");
  return options;
}

// Dereferences the fixture without a check, relying on parsePdfOptions having thrown when none was
// given.
BillFixture billFixture(const PdfOptions& options) { return readBillFixture(QString::fromStdString(*options.fixture)); }

int runPdfReceipt(const std::vector<std::string>& arguments) {
  const PdfOptions options = parsePdfOptions(arguments, {.paper = true});
  const BillFixture fixture = billFixture(options);
  // The variable is not used again, but it keeps what offscreenApplication returns alive until the
  // function ends, and so through the drawing below.
  const auto application = offscreenApplication();
  PdfReceiptJob job{
      .bill = fixture.bill,
      .items = fixture.items,
      .profile = fixture.shop,
      .categoryNameByItemId = fixture.shop.printCategoryWise ? fixture.categories : CategoryNameByItemId{},
      .currencySymbol = fixture.currencySymbol,
      .format = ReceiptFormatSettings::fromProfile(fixture.shop),
      .paperWidthMm = options.paperWidthMm,
      .footerLines = resolveReceiptFooterLines(fixture.shop),
      .currencySymbolTotalOnly = fixture.symbolOnTotalOnly,
  };
  return writeOutput(runTaskToCompletion(PdfReceiptGenerator::generateReceipt(std::move(job))), options.output,
                     "pdf-receipt");
}

int runPdfKot(const std::vector<std::string>& arguments) {
  const PdfOptions options = parsePdfOptions(arguments, {.paper = true, .title = true});
  const BillFixture fixture = billFixture(options);
  const auto application = offscreenApplication();
  // The order of these lines is the order in which they are handed to the ticket: shop name if
  // there is one, time, then the bill's own lines. Because of AP the hours run to 12, so 21:07 on
  // 5 March 2025 becomes "05/03/2025  09:07 PM".
  QStringList header;
  if (!fixture.shop.shopName.isEmpty()) header << fixture.shop.shopName;
  header << fixture.bill.billDateTime.toString(QStringLiteral("dd/MM/yyyy  hh:mm AP"));
  header << kotHeaderLines(fixture.bill);
  const QByteArray pdf = runTaskToCompletion(
      PdfReceiptGenerator::generateKot(header, kotLines(fixture.items), options.paperWidthMm, options.title));
  return writeOutput(pdf, options.output, "pdf-kot");
}

int runA4Invoice(const std::vector<std::string>& arguments) {
  const PdfOptions options = parsePdfOptions(arguments, {});
  const BillFixture fixture = billFixture(options);
  const auto application = offscreenApplication();
  const QByteArray pdf = runTaskToCompletion(
      InvoicePdfService::buildBillPdf(fixture.bill, fixture.currencySymbol, fixture.items, fixture.shop));
  return writeOutput(pdf, options.output, "a4");
}

int runLabels(const std::vector<std::string>& arguments) {
  const PdfOptions options = parsePdfOptions(arguments, {.labels = true});
  const LabelFixture fixture = readLabelFixture(QString::fromStdString(*options.fixture));
  // Guards the calls to front() below: an empty list is refused here just as a list of two is.
  // With --sheet any number of entries goes on to the sheet.
  if (!options.sheet && fixture.entries.size() != 1) throw UsageError("without --sheet the fixture holds one item");
  if (options.sheet && options.raw) throw UsageError("the A4 sheet is a PDF: --raw is for the thermal printer's labels");
  const auto application = offscreenApplication();
  try {
    QByteArray bytes;
    if (options.sheet) {
      bytes = runTaskToCompletion(LabelPrintService::generateA4StickerSheet(options.type, fixture.currencySymbol,
                                                                          fixture.entries, options.size));
    } else if (options.raw) {
      // The raw bytes come straight from the call, while the two PDF branches have a task to run
      // to completion.
      const Item& item = fixture.entries.front().item;
      bytes = LabelPrintService::thermalLabelBytes(options.type, fixture.currencySymbol, item.code, item.name,
                                                 options.size, fixture.entries.front().count, item.price);
    } else {
      const Item& item = fixture.entries.front().item;
      bytes = runTaskToCompletion(LabelPrintService::generateLabel(options.type, fixture.currencySymbol, item.code,
                                                                 item.name, options.size,
                                                                 fixture.entries.front().count, item.price));
    }
    return writeOutput(bytes, options.output, "labels");
  } catch (const LabelCodeError& error) {
    // Rethrown as UsageError because reportingPdfErrors does not catch LabelCodeError; this way a
    // code that cannot be encoded ends with a message and status 2.
    throw UsageError(error.what());
  } catch (const std::invalid_argument& error) {
    throw UsageError(error.what());
  }
}

// Takes the command function as a template argument, so each command gets its own wrapper with no
// pointer passed at run time. When Run returns, its status is passed on; after any of the three
// caught errors, control leaves the try block and reaches the bad-input status below.
template <int (*Run)(const std::vector<std::string>&)>
int reportingPdfErrors(const std::vector<std::string>& arguments, const char* command) {
  try {
    return Run(arguments);
  } catch (const UsageError& error) {
    std::cerr << "posctl " << command << ": " << error.what() << '\n';
  } catch (const BillFixtureError& error) {
    std::cerr << "posctl " << command << ": " << error.what() << '\n';
  } catch (const LabelFixtureError& error) {
    std::cerr << "posctl " << command << ": " << error.what() << '\n';
  }
  return kBadInput;
}

}  // namespace

int runPdfReceiptCommand(const std::vector<std::string>& arguments) {
  return reportingPdfErrors<runPdfReceipt>(arguments, "pdf-receipt");
}

int runPdfKotCommand(const std::vector<std::string>& arguments) {
  return reportingPdfErrors<runPdfKot>(arguments, "pdf-kot");
}

int runA4InvoiceCommand(const std::vector<std::string>& arguments) {
  return reportingPdfErrors<runA4Invoice>(arguments, "a4");
}

int runLabelsCommand(const std::vector<std::string>& arguments) {
  return reportingPdfErrors<runLabels>(arguments, "labels");
}

}  // namespace posctl
