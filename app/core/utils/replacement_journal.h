// ReplacementJournal: files and folders replaced together, as one step that a
// process killed in the middle leaves for the next start to complete or undo.
// Each new part is staged whole beside the one it replaces; the journal beside
// them says whether they all are yet:
//
//   ReplacementJournal journal(databaseFile + ".restore");
//   journal.begin({{.live = databaseFile, .staged = databaseFile + ".restoring", .keptAs = kept},
//                  {.live = pictures, .staged = pictures + ".restoring"}});
//   ... write every staged part ...
//   journal.commit();                   // from here on the replacement happens: now, or at the next start
//   ReplacementJournal::finish(path);   // at a start: completes a committed one, removes an unfinished one's parts
//
// Once committed, each name holds the old part or the new one, never neither for
// long and never a mix: a file is swapped in with one rename, a folder steps
// aside and the new one takes its name. Blocking: call it through runInBackground().
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace morvado {

struct Replacement {
  QString live;              // the file or folder in use
  QString staged;            // its whole new content, in the same folder
  QString keptAs{};          // a second name the old file keeps; empty: the old part goes
  QStringList companions{};  // suffixes of files that belong to the live and the staged part ("-wal", "-shm")
};

class ReplacementJournal {
 public:
  explicit ReplacementJournal(QString path) : path_(std::move(path)) {}

  // Before the first staged byte: a start that finds the journal so removes the staged parts.
  void begin(const std::vector<Replacement>& replacements);
  // Once every staged part is whole and on the disk: replaces them all, and a start that finds the journal so
  // completes what a killed process left undone.
  void commit();
  // Removes the staged parts and the journal (a refused restore); nothing once committed.
  void abandon();

  static void finish(const QString& path);

 private:
  QString path_;
  std::vector<Replacement> replacements_;
  bool committed_ = false;
};

}  // namespace morvado
