/*
 * Writes one month's GSTR-1 workbook from an existing database and prints its counts and warnings.
 * The command parses its options, opens the database, takes the shop's GSTIN and state from the
 * preferences file, lets GstReturns compute the month and build the workbook, and saves it.
 * Failures inside the try block, from a missing database to an unwritable workbook, arrive as
 * exceptions and return kFailed.
 */
#include "gstr1_command.h"

#include "existing_database.h"
#include "posctl_command.h"

#include "core/utils/preferences.h"
#include "core/utils/run_task.h"
#include "features/gst/data/gst_returns.h"
#include "features/settings/data/shop_profile_preferences.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <iostream>

namespace posctl {

namespace {

using namespace morvado;

constexpr const char* kGstr1Usage = "usage: posctl gstr1 <db> --period YYYY-MM --xlsx <out.xlsx> [--preferences <file>]\n";

struct ShopGst {
  std::optional<QString> gstin;
  std::optional<QString> savedState;
};

// The values are copied out of a Preferences object that lives just for this call. What isn't
// saved stays an empty optional and is passed on to compute as such.
ShopGst shopGst(const std::string& databaseFile, const std::optional<std::string>& preferencesFile) {
  const QString file =
      preferencesFile
          ? QString::fromStdString(*preferencesFile)
          : QFileInfo(QString::fromStdString(databaseFile)).dir().filePath(QStringLiteral("preferences.json"));
  Preferences preferences(file);
  runTaskToCompletion(preferences.load());
  return {readShopProfile(preferences).taxId, preferences.getString(QStringLiteral("gst_shop_state"))};
}

// Throws instead of returning a status, so that the command's one handler reports it. Until commit
// succeeds, a workbook already at the path stays as it was.
void writeFile(const std::string& path, const QByteArray& bytes) {
  QSaveFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    throw std::runtime_error(file.errorString().toStdString());
  }
}

}  // namespace

int runGstr1Command(const std::vector<std::string>& arguments) {
  // The database is the one positional argument. "preferences" may be left out; the other two are
  // demanded below.
  const auto options = readOptions(arguments, 1, {"period", "xlsx", "preferences"});
  if (!options || !options->contains("period") || !options->contains("xlsx")) {
    std::cerr << kGstr1Usage;
    return kBadInput;
  }
  // The format has no day, so Qt takes the first: "2024-04" becomes 1 April 2024, and "2024-13" is
  // invalid.
  const QDate month = QDate::fromString(QString::fromStdString(options->at("period")), QStringLiteral("yyyy-MM"));
  if (!month.isValid()) {
    std::cerr << "posctl gstr1: give --period as YYYY-MM\n";
    return kBadInput;
  }
  try {
    const ExistingDatabase open(arguments[0]);
    const auto preferences = options->find("preferences");
    const ShopGst shop =
        shopGst(arguments[0], preferences == options->end() ? std::nullopt : std::optional(preferences->second));
    const GstReturnData data = runTaskToCompletion(GstReturns::compute(
        open.db()->reports(), ReportRange::month(month.year(), month.month()), shop.gstin, shop.savedState));
    // Saved before anything is printed, so counts on standard output mean that the workbook was
    // written.
    writeFile(options->at("xlsx"), GstReturns::buildGstr1Xlsx(data));
    std::cout << "invoices " << data.invoiceCount << '\n' << "cancelled " << data.cancelledCount << '\n';
    for (const QString& warning : data.warnings) std::cout << "warning " << warning.toStdString() << '\n';
  } catch (const std::exception& error) {
    std::cerr << "posctl gstr1: " << error.what() << '\n';
    return kFailed;
  }
  return kSucceeded;
}

}  // namespace posctl
