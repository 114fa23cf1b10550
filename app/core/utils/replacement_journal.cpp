/*
 * Swaps staged files and folders in for the live ones, guided by a journal file whose state
 * decides what happens after a kill. begin() clears old staged parts and records "staging"; the
 * caller then fills the parts, and commit() records "committed" before it touches a live name.
 * finish() needs only the journal: it repeats the swap for a committed one and otherwise deletes
 * the staged parts listed there. Repeating works because a staged name that is gone marks its swap
 * as done. abandon() acts only before the commit.
 */
#include "core/utils/replacement_journal.h"

#include "core/logging/app_log.h"

#include <nlohmann/json.hpp>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace morvado {

namespace {

using JournalJson = nlohmann::json;

// finish() may look for this name in a later run, so changing it would leave behind folders set
// aside under the old one.
const QString kReplacedSuffix = QStringLiteral(".replaced");

[[noreturn]] void failReplacing(const QString& what) {
  throw std::runtime_error(
      QStringLiteral("Could not put the restored %1 in place.").arg(QDir::toNativeSeparators(what)).toStdString());
}

void syncOpened(const QString& path) {
#ifndef Q_OS_WIN
  QFile file(path);
  if (file.open(QIODevice::ReadOnly)) ::fsync(file.handle());
#else
  Q_UNUSED(path);
#endif
}

// isDir() follows links, so a link to a folder is removed as a link and the folder it points to
// stays. The second isSymLink() test catches a link whose target is gone, for which exists() is
// false.
void removeAll(const QString& path) {
  const QFileInfo info(path);
  if (info.isDir() && !info.isSymLink()) {
    QDir(path).removeRecursively();
  } else if (info.exists() || info.isSymLink()) {
    QFile::remove(path);
  }
}

// std::filesystem::rename() replaces an existing file, which QFile::rename() refuses to do. A
// folder with content cannot be replaced this way, so replaceOne() moves it aside first.
void renameOver(const QString& from, const QString& to) {
  std::error_code error;
  std::filesystem::rename(from.toStdU16String(), to.toStdU16String(), error);
  if (error) failReplacing(to);
}

// A second name for the old file: a hard link, or a copy on the disk where links are not possible.
void keepSecondName(const QString& file, const QString& kept) {
  std::error_code error;
  std::filesystem::create_hard_link(file.toStdU16String(), kept.toStdU16String(), error);
  if (!error) return;
  // The copy gets its final name only when whole: replaceOne() takes an existing keptAs as
  // finished and would otherwise settle for half a copy after a kill.
  const QString partial = kept + QStringLiteral(".part");
  QFile::remove(partial);
  if (!QFile::copy(file, partial)) failReplacing(kept);
  syncOpened(partial);
  renameOver(partial, kept);
}

void removeCompanions(const QString& path, const QStringList& suffixes) {
  for (const QString& suffix : suffixes) QFile::remove(path + suffix);
}

// Done already when nothing is staged any more; each step can be taken again after a kill.
void replaceOne(const Replacement& replacement) {
  if (!QFileInfo::exists(replacement.staged)) return;
  const QFileInfo live(replacement.live);
  if (live.isDir()) {
    const QString aside = replacement.live + kReplacedSuffix;
    removeAll(aside);
    // A kill after this rename leaves a staged folder but no live one; the next pass then skips
    // this branch and goes on to the last rename.
    renameOver(replacement.live, aside);
  } else if (live.exists() && !replacement.keptAs.isEmpty() && !QFileInfo::exists(replacement.keptAs)) {
    keepSecondName(replacement.live, replacement.keptAs);
  }
  // What a live database left beside it would be read as part of the new file.
  removeCompanions(replacement.live, replacement.companions);
  renameOver(replacement.staged, replacement.live);
  removeCompanions(replacement.staged, replacement.companions);
}

void removeStaged(const Replacement& replacement) {
  removeAll(replacement.staged);
  removeCompanions(replacement.staged, replacement.companions);
}

JournalJson journalJson(const QString& state, const std::vector<Replacement>& replacements) {
  JournalJson list = JournalJson::array();
  for (const Replacement& replacement : replacements) {
    JournalJson companions = JournalJson::array();
    for (const QString& suffix : replacement.companions) companions.push_back(suffix.toStdString());
    list.push_back({{"live", replacement.live.toStdString()},
                    {"staged", replacement.staged.toStdString()},
                    {"keptAs", replacement.keptAs.toStdString()},
                    {"companions", companions}});
  }
  return {{"state", state.toStdString()}, {"replacements", list}};
}

// A missing or non-text field reads as empty, and replacementsOf() drops an entry without a live
// or staged path, so such an entry renames and removes nothing.
QString textOf(const JournalJson& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}

std::vector<Replacement> replacementsOf(const JournalJson& journal) {
  std::vector<Replacement> replacements;
  const auto list = journal.find("replacements");
  if (list == journal.end() || !list->is_array()) return replacements;
  for (const JournalJson& item : *list) {
    if (!item.is_object()) continue;
    Replacement replacement{textOf(item, "live"), textOf(item, "staged"), textOf(item, "keptAs"), {}};
    if (const auto companions = item.find("companions"); companions != item.end() && companions->is_array()) {
      for (const JournalJson& suffix : *companions) {
        if (suffix.is_string()) replacement.companions << QString::fromStdString(suffix.get<std::string>());
      }
    }
    if (!replacement.live.isEmpty() && !replacement.staged.isEmpty()) replacements.push_back(std::move(replacement));
  }
  return replacements;
}

// With three parts and a kill after the first, the next pass skips the first, whose staged part is
// gone, and swaps the other two. Old folders are deleted in a second loop, after the swaps, which
// also reaches those set aside by a pass cut short.
void replaceAll(const std::vector<Replacement>& replacements) {
  for (const Replacement& replacement : replacements) replaceOne(replacement);
  for (const Replacement& replacement : replacements) removeAll(replacement.live + kReplacedSuffix);
}

}  // namespace

void ReplacementJournal::begin(const std::vector<Replacement>& replacements) {
  replacements_ = replacements;
  // What an earlier attempt left under these names is no part of this one.
  for (const Replacement& replacement : replacements_) removeStaged(replacement);
  const QString partial = path_ + QStringLiteral(".part");
  QFile file(partial);
  const QByteArray text = QByteArray::fromStdString(journalJson(QStringLiteral("staging"), replacements_).dump());
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size() || !file.flush()) {
    failReplacing(path_);
  }
  file.close();
  syncOpened(partial);
  renameOver(partial, path_);
}

void ReplacementJournal::commit() {
  const QString partial = path_ + QStringLiteral(".part");
  QFile file(partial);
  const QByteArray text = QByteArray::fromStdString(journalJson(QStringLiteral("committed"), replacements_).dump());
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size() || !file.flush()) {
    failReplacing(path_);
  }
  file.close();
  syncOpened(partial);
  renameOver(partial, path_);
  // The rename above made the decision final: if a swap below throws, abandon() has to leave the
  // staged parts and the journal for finish().
  committed_ = true;
  syncOpened(QFileInfo(path_).absolutePath());
  replaceAll(replacements_);
  QFile::remove(path_);
  for (const Replacement& replacement : replacements_) syncOpened(QFileInfo(replacement.live).absolutePath());
}

void ReplacementJournal::abandon() {
  if (committed_) return;
  // The parts go before the journal, so a kill in between leaves a journal that still tells
  // finish() what to remove.
  for (const Replacement& replacement : replacements_) removeStaged(replacement);
  QFile::remove(path_);
  QFile::remove(path_ + QStringLiteral(".part"));
}

void ReplacementJournal::finish(const QString& path) {
  // A ".part" journal never took effect, so it is dropped unread; the state in the file at path
  // alone decides.
  QFile::remove(path + QStringLiteral(".part"));
  QFile file(path);
  if (!file.exists()) return;
  JournalJson journal;
  if (file.open(QIODevice::ReadOnly)) journal = JournalJson::parse(file.readAll().toStdString(), nullptr, false);
  file.close();
  const std::vector<Replacement> replacements = journal.is_object() ? replacementsOf(journal) : std::vector<Replacement>{};
  try {
    if (journal.is_object() && textOf(journal, "state") == QLatin1String("committed")) {
      replaceAll(replacements);
      AppLog::i(QStringLiteral("A restore cut short was completed"));
    } else {
      for (const Replacement& replacement : replacements) removeStaged(replacement);
    }
  } catch (const std::exception&) {
    // The journal stays, so the next start tries again.
    AppLog::w(QStringLiteral("A restore cut short could not be completed"), std::current_exception());
    return;
  }
  QFile::remove(path);
}

}  // namespace morvado
