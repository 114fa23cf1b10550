// WorkingFolder: a folder of the temporary folder that one piece of work (a
// backup) fills and removes again. It is held while the work runs, by an OS lock
// on "<folder>.lock" that ends with the process however it ends, so a later
// start removes what a killed process left and never a folder still in use.
//
//   WorkingFolder folder(tempDir, QStringLiteral("morvado_backup_"), clock->nowMillis());
//   ... folder.path() ...                                                  // removed with the object
//   WorkingFolder::removeAbandoned(tempDir, QStringLiteral("morvado_backup_"));   // at a start
//
// Blocking: make and drop one through runInBackground().
#pragma once

#include <QString>

#include <functional>

namespace morvado {

class WorkingFolder {
 public:
  // "<tempDir>/<prefix><stamp>", the stamp counted up while the name is taken.
  WorkingFolder(const QString& tempDir, const QString& prefix, qint64 stamp);
  ~WorkingFolder();
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

  const QString& path() const { return path_; }

  // Removes the folders and files of `prefix` that nobody holds, each after `beforeRemoving` was given its path.
  static void removeAbandoned(const QString& tempDir, const QString& prefix,
                              const std::function<void(const QString& folder)>& beforeRemoving = {});

 private:
  QString path_;
  int lock_ = -1;
};

// An OS lock on a file (an archive being written) that names it in use for as
// long as the object lives. tryHold() is true when this process now holds it,
// false while another does.
class HeldFile {
 public:
  explicit HeldFile(QString path) : path_(std::move(path)) {}
  ~HeldFile();
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

  bool tryHold();

 private:
  QString path_;
  int descriptor_ = -1;
};

// Removes the files of the folder matching `nameFilter` ("morvado_backup_*.zip.part") that nobody holds.
void removeAbandonedFiles(const QString& folder, const QString& nameFilter);

}  // namespace morvado
