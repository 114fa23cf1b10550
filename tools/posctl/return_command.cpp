/*
 * Carries out one sales return from a command line. The arguments become a ReturnRequest, which is
 * spread into one quantity text per bill line; returnLinesFor builds the return lines from those,
 * and SalesReturnService stores them. The stored row is then read again to find its credit note
 * number. A missing bill, a line number past its end or an error in the built lines is thrown as
 * SalesReturnRefused and ends in kBadInput, while other exceptions caught there end in
 * kReturnFailed.
 */
#include "return_command.h"

#include "posctl_command.h"

#include "core/database/app_database.h"
#include "core/database/generated/sales_returns_table.h"
#include "core/utils/clock.h"
#include "core/utils/double_text.h"
#include "core/utils/preferences.h"
#include "core/utils/run_task.h"
#include "domain/money.h"
#include "features/billing/data/bill_with_items.h"
#include "features/billing/data/gst_series.h"
#include "features/billing/data/sales_return_service.h"
#include "features/returns/presentation/returns_screen_lines.h"

#include <QCoreApplication>
#include <QStringList>

#include <iostream>
#include <memory>
#include <optional>

namespace posctl {

namespace {

constexpr int kReturnFailed = 1;

struct ReturnRequest {
  std::int64_t billId = 0;
  std::optional<int> line;  // from 1; none for the whole bill
  // Kept as typed, since returnLinesFor takes texts. It stays empty for --all, where quantityTexts
  // uses the quantities on the bill.
  QString quantity;
  std::optional<QString> preferencesFile;
};

std::optional<ReturnRequest> readReturnedLines(const std::vector<std::string>& arguments) {
  if (arguments.size() < 3) return std::nullopt;
  bool ok = false;
  ReturnRequest request{.billId = QString::fromStdString(arguments[1]).toLongLong(&ok)};
  if (!ok || request.billId < 1) return std::nullopt;
  if (arguments.size() == 3 && arguments[2] == "--all") return request;
  if (arguments.size() != 5 || arguments[2] != "--line") return std::nullopt;
  request.line = QString::fromStdString(arguments[3]).toInt(&ok);
  if (!ok || *request.line < 1) return std::nullopt;
  request.quantity = QString::fromStdString(arguments[4]);
  return request;
}

// Takes its own copy of the arguments because it cuts a trailing --preferences pair off before
// readReturnedLines counts them. The pair is recognised only at the very end; elsewhere it upsets
// that count and the request is refused.
std::optional<ReturnRequest> readReturnRequest(std::vector<std::string> arguments) {
  std::optional<QString> preferencesFile;
  if (arguments.size() >= 2 && arguments[arguments.size() - 2] == "--preferences") {
    preferencesFile = QString::fromStdString(arguments.back());
    arguments.resize(arguments.size() - 2);
  }
  std::optional<ReturnRequest> request = readReturnedLines(arguments);
  if (request) request->preferencesFile = preferencesFile;
  return request;
}

// The credit-note plan the returns screen takes with GST invoicing on; none without the preferences or with it off.
std::optional<morvado::GstNumberPlan> creditNotePlan(std::shared_ptr<morvado::AppDatabase> database,
                                                     const std::optional<QString>& preferencesFile) {
  using namespace morvado;
  if (!preferencesFile) return std::nullopt;
  auto preferences = std::make_shared<Preferences>(*preferencesFile);
  runTaskToCompletion(preferences->load());
  // A setting that is absent counts as off, so the return then goes in without a credit note
  // number.
  if (!preferences->getBool(QStringLiteral("gst_invoicing_enabled")).value_or(false)) return std::nullopt;
  const GstSeries series(std::move(database), preferences, std::make_shared<SystemClock>());
  return runTaskToCompletion(series.creditNotePlan());
}

// One quantity text per bill line, as the returns screen's fields hold them.
QStringList quantityTexts(const morvado::BillWithItems& bill, const ReturnRequest& request) {
  QStringList quantities;
  for (std::size_t index = 0; index < bill.items.size(); ++index) {
    if (!request.line) {
      quantities << morvado::doubleToText(bill.items[index].quantity);
    } else {
      quantities << (static_cast<int>(index) + 1 == *request.line ? request.quantity : QStringLiteral("0"));
    }
  }
  return quantities;
}

}  // namespace

int runReturnCommand(const std::vector<std::string>& arguments) {
  const std::optional<ReturnRequest> request = readReturnRequest(arguments);
  if (!request) {
    std::cerr << "usage: posctl return <db> <bill id> [--all | --line <n> <qty>] [--preferences <file>]\n";
    return kBadInput;
  }
  // QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so both are
  // static.
  static int argc = 1;
  static char name[] = "posctl";
  static char* argv[] = {name, nullptr};
  const QCoreApplication application(argc, argv);
  using namespace morvado;
  auto database = std::make_shared<AppDatabase>(writingConnection(QString::fromStdString(arguments[0])));
  int status = kSucceeded;
  try {
    const std::optional<BillWithItems> bill = runTaskToCompletion(readBillWithItems(*database, database, request->billId));
    if (!bill) throw SalesReturnRefused("This bill was not found");
    // Checked before quantityTexts runs: a number past the end would match no index there and give
    // "0" for every line.
    if (request->line && *request->line > static_cast<int>(bill->items.size())) {
      throw SalesReturnRefused("The bill has no line " + std::to_string(*request->line));
    }
    const ReturnLines built = returnLinesFor(*bill, quantityTexts(*bill, *request));
    if (built.error) throw SalesReturnRefused(built.error->toStdString());
    Money refund;
    // Each line total is turned into Money before it is added, so the sum is not built up in
    // floating point.
    for (const SalesReturnLineInput& line : built.lines) refund += Money::fromRupees(line.lineTotal);
    const std::int64_t returnId =
        runTaskToCompletion(SalesReturnService::submitReturn(database, creditNotePlan(database, request->preferencesFile),
                                                             built.lines, request->billId, QStringLiteral("Cash")));
    const auto& returns = database->salesReturns();
    // submitReturn hands back only the id, so the credit note number has to come from the stored
    // row.
    const SalesReturn stored = runTaskToCompletion(database->select(returns).where(returns.id.equals(returnId)).getSingle());
    std::cout << "return " << returnId << '\n'
              << "lines " << built.lines.size() << '\n'
              << "refund " << refund.decimalText() << '\n';
    if (stored.creditNoteNo) std::cout << "creditNoteNo " << stored.creditNoteNo->toStdString() << '\n';
  } catch (const SalesReturnRefused& refused) {
    std::cerr << "posctl return: " << refused.what() << '\n';
    status = kBadInput;
  } catch (const std::exception& error) {
    std::cerr << "posctl return: " << error.what() << '\n';
    status = kReturnFailed;
  }
  // Reached after success and after either catch, while the application object still exists.
  runTaskToCompletion(database->close());
  return status;
}

}  // namespace posctl
