// A register on a real file for the backup tests: its bills, pictures, branding
// and settings, archives made of it, and ZIP files crafted entry by entry.
#pragma once

#include "core/database/app_database.h"
#include "core/utils/preferences.h"
#include "core/utils/zip_writer.h"
#include "features/backup/data/local_backup_archive.h"
#include "support/temp_app_folder.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace morvado::testing {

class BackupArchiveTest : public ::testing::Test {
 protected:
  BackupArchiveTest();
  ~BackupArchiveTest() override;

  QString databaseFile() const;
  QString documents() const { return folder.paths().documentsDir; }
  // The live database as the register has it now (opened anew after a restore).
  std::shared_ptr<AppDatabase> live();
  void reopen();
  LocalBackupArchive archive();

  void addBills(const std::vector<double>& totals);
  // Every bill's total, in id order.
  std::vector<double> billTotals();
  // A whole register database of its own holding bills with these totals, as bytes.
  QByteArray databaseWithBills(const std::vector<double>& totals) const;

  QString writeZip(const QString& name, const std::vector<ZipFile>& entries) const;
  void writeFile(const QString& relativeToDocuments, const QByteArray& bytes) const;
  // Files under a folder of the documents folder, relative to it, sorted.
  QStringList filesUnder(const QString& relativeToDocuments) const;

  TempAppFolder folder;
  std::shared_ptr<Preferences> preferences;

 private:
  std::shared_ptr<AppDatabase> live_;
};

// The names of a ZIP file's entries, as `unzip` lists them.
QStringList zipEntryNames(const QString& zip);
QByteArray zipEntry(const QString& zip, const QString& name);

}  // namespace morvado::testing
