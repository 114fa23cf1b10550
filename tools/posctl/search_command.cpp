/*
 * Looks up a text in the catalogue of a database file and prints the matches as tab-separated
 * lines. The arguments and the file are checked first, then the search runs to completion, the
 * database is closed and printMatches writes what was found. No match is still a success, with
 * nothing printed.
 */
#include "search_command.h"

#include "posctl_command.h"

#include "core/database/app_database.h"
#include "core/utils/currency.h"
#include "core/utils/run_task.h"
#include "features/inventory/data/catalogue_search.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <iostream>
#include <memory>

namespace posctl {

namespace {

constexpr int kSearchFailed = 1;

void printMatches(const morvado::CatalogueMatches& matches) {
  for (const morvado::Item& item : matches.items) {
    // An item without a code gets an empty first column, so name and price stay in their places.
    std::cout << item.code.value_or(QString()).toStdString() << '\t' << item.name.toStdString() << '\t'
              << morvado::formatAmountDecimals(item.price).toStdString() << '\n';
  }
  if (matches.more) {
    std::cout << "(more items match; the register shows the first " << morvado::kCatalogueSearchLimit << ")\n";
  }
}

}  // namespace

int runSearchCommand(const std::vector<std::string>& arguments) {
  if (arguments.size() != 2) {
    std::cerr << "posctl search: give a database file and the text to search for\n";
    return kBadInput;
  }
  const QString file = QString::fromStdString(arguments[0]);
  // A mistyped path or a folder is reported as bad input here, before a connection is made for it.
  if (!QFileInfo(file).isFile()) {
    std::cerr << "posctl search: there is no database file " << arguments[0] << '\n';
    return kBadInput;
  }
  static int argc = 1;
  static char name[] = "posctl";
  static char* argv[] = {name, nullptr};
  const QCoreApplication application(argc, argv);
  auto database = std::make_shared<morvado::AppDatabase>(morvado::LazyConnection::forFile(file));
  try {
    const morvado::CatalogueMatches matches = morvado::runTaskToCompletion(
        morvado::findCatalogueMatches(*database, {.text = QString::fromStdString(arguments[1])}));
    // Closed before printing, so an error while closing reaches the catch with no matches written
    // yet.
    morvado::runTaskToCompletion(database->close());
    printMatches(matches);
    return kSucceeded;
  } catch (const std::exception& error) {
    std::cerr << "posctl search: " << error.what() << '\n';
    return kSearchFailed;
  }
}

}  // namespace posctl
