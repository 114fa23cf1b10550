/*
 * Fills, exports and imports the item catalogue of a database file from the command line. Each
 * command checks its arguments first, then holds an OpenDatabase for the length of its try block
 * and runs the tasks of the seeder or of ItemBulkIO to their end one after another. Export and an
 * applied import also need the wholesale prices, which come from a preferences file and not from
 * the database. Bad arguments return kBadInput and a caught exception returns kFailed.
 */
#include "catalogue_commands.h"

#include "existing_database.h"
#include "posctl_command.h"

#include "core/database/app_database.h"
#include "core/utils/preferences.h"
#include "core/utils/run_task.h"
#include "features/inventory/data/business_type.h"
#include "features/inventory/data/db_seeder.h"
#include "features/inventory/data/item_bulk_io.h"
#include "features/inventory/data/item_price_tier_service.h"
#include "features/inventory/data/price_tier_wholesale_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <iostream>
#include <memory>
#include <optional>

namespace posctl {

namespace {

using namespace morvado;


// The database and the event loop its tasks resume on, closed at the end.
class OpenDatabase {
 public:
  // Writers get a connection that claims the file, readers a plain one. Unlike ExistingDatabase,
  // this class doesn't ask whether the file exists.
  OpenDatabase(const std::string& file, Access access)
      : application_(argc_, argv_),
        db_(std::make_shared<AppDatabase>(access == Access::writes ? writingConnection(QString::fromStdString(file))
                                                                   : LazyConnection::forFile(QString::fromStdString(file)))) {}
  // Closing is itself a task, so it has to run here, while application_ is still alive; the
  // members are destroyed after this body. An exception leaving a destructor would end the
  // process, so it is printed instead.
  ~OpenDatabase() {
    try {
      runTaskToCompletion(db_->close());
    } catch (const std::exception& error) {
      std::cerr << "posctl: " << error.what() << '\n';
    }
  }
  OpenDatabase(const OpenDatabase&) = delete;
  OpenDatabase& operator=(const OpenDatabase&) = delete;

  std::shared_ptr<AppDatabase> db() const { return db_; }

 private:
  // The order of these members matters. QCoreApplication keeps a reference to argc_ and the
  // pointer argv_, so both must be built before it and outlive it, and db_ comes last so that it
  // is destroyed before the application.
  int argc_ = 1;
  char name_[7] = "posctl";
  char* argv_[2] = {name_, nullptr};
  QCoreApplication application_;
  std::shared_ptr<AppDatabase> db_;
};

// The wholesale column lives in the register's preferences, as in the app:
// by default "preferences.json" beside the database file.
std::shared_ptr<WholesalePriceStore> wholesaleStore(const std::string& databaseFile,
                                                    const std::optional<std::string>& preferencesFile) {
  // For the database "shop/data.sqlite" and no given file this is "shop/preferences.json".
  const QString file =
      preferencesFile
          ? QString::fromStdString(*preferencesFile)
          : QFileInfo(QString::fromStdString(databaseFile)).dir().filePath(QStringLiteral("preferences.json"));
  auto preferences = std::make_shared<Preferences>(file);
  // Loaded to the end before the store is built on it, so that the store starts from the saved
  // prices.
  runTaskToCompletion(preferences->load());
  return std::make_shared<PriceTierWholesaleStore>(std::make_shared<ItemPriceTierService>(preferences));
}

// Takes "--preferences <file>" out of the arguments; false when it lacks its file.
bool takePreferencesOption(std::vector<std::string>& arguments, std::optional<std::string>& file) {
  for (auto option = arguments.begin(); option != arguments.end(); ++option) {
    if (*option != "--preferences") continue;
    // The option is the last argument, with no file after it; the caller answers with its usage
    // text.
    if (option + 1 == arguments.end()) return false;
    file = *(option + 1);
    // {"a.sqlite", "--preferences", "p.json", "b.csv"} becomes {"a.sqlite", "b.csv"}, so the
    // option may stand anywhere. Erasing invalidates the loop's iterator, hence the return
    // straight after; a second "--preferences" stays among the arguments.
    arguments.erase(option, option + 2);
    return true;
  }
  return true;
}

// Letter case doesn't count, so "ITEMS.XLSX" is a workbook too. A name with another ending is
// handled as CSV by both export and import.
bool endsWithXlsx(const std::string& file) { return QString::fromStdString(file).toLower().endsWith(u".xlsx"); }

// "read as Windows-1252, headers in row 3": what the plan was made from.
void printSource(const ItemImportPlan& plan) {
  // A text file's plan carries the encoding it was decoded with; an empty one stands for a
  // workbook.
  std::cout << "read as " << (plan.encoding.isEmpty() ? std::string("XLSX") : plan.encoding.toStdString());
  if (plan.headerRow > 0) std::cout << ", headers in row " << plan.headerRow;
  std::cout << '\n';
}

void printIssues(const char* kind, const std::vector<ItemImportIssue>& issues) {
  for (const ItemImportIssue& issue : issues) {
    std::cout << kind << " row " << issue.row << ": " << issue.message.toStdString() << '\n';
  }
}

}  // namespace

int runSeedCommand(const std::vector<std::string>& arguments) {
  if (arguments.size() != 2) {
    std::cerr << "usage: posctl seed <db> <kind>\n";
    return kBadInput;
  }
  // Looked up before the database is opened, so a mistyped kind leaves the file untouched.
  const std::optional<BusinessType> kind = businessTypeFromName(QString::fromStdString(arguments[1]));
  if (!kind) {
    std::cerr << "posctl: no shop kind \"" << arguments[1] << "\"\n";
    return kBadInput;
  }
  try {
    OpenDatabase open(arguments[0], Access::writes);
    const DbSeeder seeder(open.db());
    // Asked before seeding, because afterwards the answer would be different. It just picks the
    // wording below; seed is called either way.
    const bool empty = runTaskToCompletion(seeder.isInventoryEmpty());
    runTaskToCompletion(seeder.seed(*kind));
    // Counted after seeding: the new items of a catalogue that was empty, or those already there.
    const std::int64_t items = runTaskToCompletion(open.db()->select(open.db()->items()).get()).size();
    std::cout << (empty ? "seeded " : "not empty, nothing written: ") << items << " items\n";
  } catch (const std::exception& error) {
    std::cerr << "posctl: " << error.what() << '\n';
    return kFailed;
  }
  return kSucceeded;
}

int runItemsExportCommand(const std::vector<std::string>& given) {
  // A copy, since takePreferencesOption removes what it finds; the count check after it then sees
  // just the database and the output file.
  std::vector<std::string> arguments = given;
  std::optional<std::string> preferencesFile;
  if (!takePreferencesOption(arguments, preferencesFile) || arguments.size() != 2) {
    std::cerr << "usage: posctl items-export <db> <file.csv|file.xlsx> [--preferences <file>]\n";
    return kBadInput;
  }
  try {
    OpenDatabase open(arguments[0], Access::reads);
    std::shared_ptr<WholesalePriceStore> wholesale = wholesaleStore(arguments[0], preferencesFile);
    // The whole export is built in memory before the output file is opened, so a failure while
    // reading the database leaves an earlier export as it was.
    const QByteArray bytes = endsWithXlsx(arguments[1])
                                 ? runTaskToCompletion(ItemBulkIO::exportXlsx(*open.db(), wholesale))
                                 : runTaskToCompletion(ItemBulkIO::exportCsv(*open.db(), wholesale)).toUtf8();
    QSaveFile file(QString::fromStdString(arguments[1]));
    // QSaveFile writes to a temporary file and puts it in place at commit. A failed open, a short
    // write or a failed commit each end here, with the target unchanged.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
      std::cerr << "posctl: " << file.errorString().toStdString() << '\n';
      return kFailed;
    }
  } catch (const std::exception& error) {
    std::cerr << "posctl: " << error.what() << '\n';
    return kFailed;
  }
  return kSucceeded;
}

int runItemsImportCommand(const std::vector<std::string>& given) {
  std::vector<std::string> arguments = given;
  std::optional<std::string> preferencesFile;
  if (!takePreferencesOption(arguments, preferencesFile) || arguments.size() < 2) {
    std::cerr << "usage: posctl items-import <db> <file> [--apply] [--no-update] [--no-stock] [--preferences <file>]\n";
    return kBadInput;
  }
  // These choices reach the database through apply alone; without "--apply" they are accepted but
  // don't change the printed plan.
  ItemApplyOptions options;
  bool apply = false;
  // The database and the file hold places 0 and 1, so options start at 2. "--preferences" and its
  // file are already gone by now and can't be taken for unknown options.
  for (std::size_t i = 2; i < arguments.size(); ++i) {
    if (arguments[i] == "--apply") {
      apply = true;
    } else if (arguments[i] == "--no-update") {
      options.updateExisting = false;
    } else if (arguments[i] == "--no-stock") {
      options.updateStock = false;
    } else {
      std::cerr << "posctl: unknown option " << arguments[i] << '\n';
      return kBadInput;
    }
  }
  try {
    // A run that just shows the plan doesn't claim the file; one that applies it does.
    OpenDatabase open(arguments[0], apply ? Access::writes : Access::reads);
    QFile file(QString::fromStdString(arguments[1]));
    if (!file.open(QIODevice::ReadOnly)) {
      std::cerr << "posctl: " << file.errorString().toStdString() << '\n';
      return kFailed;
    }
    const SheetGrid grid = runTaskToCompletion(ItemBulkIO::readGrid(file.readAll(), endsWithXlsx(arguments[1])));
    // Not const, because apply takes the plan over by move.
    ItemImportPlan plan = runTaskToCompletion(ItemBulkIO::plan(*open.db(), grid));
    printSource(plan);
    std::cout << "new " << plan.newCount() << ", update " << plan.updateCount() << ", skipped " << plan.errors.size()
              << '\n';
    printIssues("error", plan.errors);
    printIssues("warning", plan.warnings);
    // A run without "--apply" ends here, before the preferences file is read.
    if (!apply) return kSucceeded;
    ItemApplyOptions applying = options;
    applying.wholesale = wholesaleStore(arguments[0], preferencesFile);
    // The plan is moved away, so its counts and issues have to be printed before this call. The
    // line below reports what was carried out, which can differ from the plan when rows fail.
    const ItemImportResult done = runTaskToCompletion(ItemBulkIO::apply(*open.db(), std::move(plan), applying));
    std::cout << "new " << done.created << ", updated " << done.updated << ", failed " << done.failed << '\n';
  } catch (const std::exception& error) {
    std::cerr << "posctl: " << error.what() << '\n';
    return kFailed;
  }
  return kSucceeded;
}

}  // namespace posctl
