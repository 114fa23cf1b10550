// The sample-catalogue CSV: nine columns read by position (Name, Code,
// Category, RetailPrice, WholesalePrice, Stock, Unlimited, Tax%, SellUnit), the
// form in which a shop kind's sample catalogue is saved and imported.
//
//   QString csv = catalogToCsv(sampleCatalogFor(BusinessType::bakery));
//   SampleCsvImport done = co_await SampleCatalogImporter::importCsv(db, csv, wholesale);
//   QString summary = importSummaryLines(done.report, done.distinctCodes).join(u'\n');
#pragma once

#include "core/database/database_executor.h"
#include "features/inventory/data/sample_catalogues.h"
#include "features/inventory/data/wholesale_price_store.h"

#include <QStringList>

#include <memory>
#include <stdexcept>

namespace morvado {

QString catalogToCsv(const std::vector<SeedCategorySpec>& catalogue);
// "bakery_inventory_sample.csv"
QString sampleCsvFileName(BusinessType type);

struct InventoryImportReport {
  int imported = 0;
  int failedOrSkipped = 0;
  int emptyCodes = 0;
  int duplicateCodes = 0;
  int nameChanges = 0;  // rows whose code is a user's item of another name: kept, not overwritten
  int duplicateRows = 0;
};

struct SampleCsvImport {
  InventoryImportReport report;
  QStringList distinctCodes;  // in first-seen order
};

// The file as a whole cannot be read; what() is the sentence for the user.
class SampleCsvError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SampleCatalogImporter {
 public:
  SampleCatalogImporter() = delete;

  // Adds items, or updates the item of the same code and name; each row is
  // written whole or not at all, and one that fails is counted and passed over.
  // Stock is written directly, without a movement. Throws SampleCsvError for
  // a text of fewer than two rows.
  static Task<SampleCsvImport> importCsv(DatabaseExecutor db, QString text,
                                         std::shared_ptr<WholesalePriceStore> wholesale);
};

// The lines of the import summary, in order.
QStringList importSummaryLines(const InventoryImportReport& report, const QStringList& distinctCodes);

}  // namespace morvado
