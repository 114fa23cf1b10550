/*
 * Stores a cart fixture as one cash bill in a database file and prints what was stored.
 * runCheckoutCommand reads the cart, starts the Qt application whose event loop the tasks need,
 * and hands both files to writeBill. That loads the settings, builds the bill writer with its
 * numbering services on one shared database, clock and preferences, and closes the database
 * whether or not the write succeeds. Refused carts and unreadable fixtures return kBadInput, other
 * failures kCheckoutFailed.
 */
#include "checkout_command.h"

#include "cart_fixture.h"
#include "posctl_command.h"

#include "core/database/app_database.h"
#include "core/utils/clock.h"
#include "core/utils/double_text.h"
#include "core/utils/preferences.h"
#include "core/utils/run_task.h"
#include "features/billing/data/bill_number_service.h"
#include "features/billing/data/checkout_bill_writer.h"
#include "features/billing/data/gst_series.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <iostream>
#include <memory>

namespace posctl {

namespace {

constexpr int kCheckoutFailed = 1;

std::string number(double value) { return morvado::doubleToText(value).toStdString(); }

// The settings the bill depends on (numbering mode, GST invoicing and its prefix): the register's
// preferences file when given, else none; the bills in the file decide the next numbers either way.
morvado::BillWithItems writeBill(const QString& databaseFile, morvado::BillingState cart,
                                 const std::optional<QString>& preferencesFile) {
  using namespace morvado;
  // Holds the preferences file when none is given. The directory is deleted with its contents when
  // this function returns, so settings or counters saved there don't reach the next run.
  QTemporaryDir counters;
  auto preferences = std::make_shared<Preferences>(
      preferencesFile.value_or(QDir(counters.path()).filePath(QStringLiteral("preferences.json"))));
  // Must be complete before the settings below are read, or they would fall back to their
  // defaults.
  runTaskToCompletion(preferences->load());
  GstBillSettings gst;
  gst.invoicingEnabled = preferences->getBool(QStringLiteral("gst_invoicing_enabled")).value_or(false);
  // Without a saved prefix the one GstBillSettings starts with stays.
  gst.invoicePrefix = preferences->getString(QStringLiteral("gst_invoice_prefix")).value_or(gst.invoicePrefix);
  auto database = std::make_shared<AppDatabase>(writingConnection(databaseFile));
  auto clock = std::make_shared<SystemClock>();
  const CheckoutBillWriter writer(database, clock, std::make_shared<BillNumberService>(database, preferences, clock),
                                  std::make_shared<GstSeries>(database, preferences, clock));
  try {
    std::optional<BillWithItems> stored =
        runTaskToCompletion(writer.writeBill(std::move(cart), {.paymentMode = QStringLiteral("Cash"), .gst = gst}));
    // Tasks that the write spawned may still be using the database, so they are run out before it
    // is closed. The failure path below keeps the same order.
    runUntilSpawnedTasksEnd();
    runTaskToCompletion(database->close());
    return std::move(stored).value();
  } catch (...) {
    // Closing needs the event loop and can't be left to a destructor, so it is repeated here
    // before the exception goes on to the caller.
    runUntilSpawnedTasksEnd();
    runTaskToCompletion(database->close());
    throw;
  }
}

}  // namespace

int runCheckoutCommand(const std::vector<std::string>& given) {
  std::vector<std::string> arguments = given;
  std::optional<QString> preferencesFile;
  // The option is recognised in this one place, after both files. In another position it leaves
  // four arguments and fails the count check below.
  if (arguments.size() == 4 && arguments[2] == "--preferences") {
    preferencesFile = QString::fromStdString(arguments[3]);
    arguments.resize(2);
  }
  if (arguments.size() != 2) {
    std::cerr << "posctl checkout: give a database file and a cart fixture file, and --preferences <file> if any\n";
    return kBadInput;
  }
  morvado::BillingState cart;
  try {
    // The cart is read before the database is opened, so a faulty fixture neither creates nor
    // changes the database file.
    cart = readCartFixture(QString::fromStdString(arguments[1]));
  } catch (const CartFixtureError& error) {
    std::cerr << "posctl checkout: " << error.what() << '\n';
    return kBadInput;
  }
  // QCoreApplication refers to these for as long as it lives, so they are static and not
  // temporaries.
  static int argc = 1;
  static char name[] = "posctl";
  static char* argv[] = {name, nullptr};
  const QCoreApplication application(argc, argv);
  try {
    const morvado::BillWithItems stored =
        writeBill(QString::fromStdString(arguments[0]), std::move(cart), preferencesFile);
    // Printed from the bill that the writer returned, not from the fixture. A bill without a
    // number shows 0, while a missing invoice number leaves its line out.
    std::cout << "bill " << stored.bill.id << '\n'
              << "billNumber " << stored.bill.billNumber.value_or(0) << '\n'
              << "lines " << stored.items.size() << '\n'
              << "total " << number(stored.bill.totalAmount) << '\n'
              << "taxAmount " << number(stored.bill.taxAmount) << '\n'
              << "discountAmount " << number(stored.bill.discountAmount) << '\n';
    if (stored.bill.invoiceNo) std::cout << "invoiceNo " << stored.bill.invoiceNo->toStdString() << '\n';
  } catch (const morvado::CheckoutRefused& refused) {
    // A refusal lies in the cart that was given, so it returns the status for bad input; this
    // handler stands before the general one to keep the two apart.
    std::cerr << "posctl checkout: " << refused.what() << '\n';
    return kBadInput;
  } catch (const std::exception& error) {
    std::cerr << "posctl checkout: " << error.what() << '\n';
    return kCheckoutFailed;
  }
  return kSucceeded;
}

}  // namespace posctl
