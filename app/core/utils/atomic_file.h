// writeFileAtomically: creates or replaces a whole file, never half of one.
// The bytes go to a temporary file beside the target, which replaces it only
// once everything is written; the file is its owner's alone (0600). It
// blocks: call it through runInBackground().
//
//   Task<void> writing = runInBackground([path, bytes] { writeFileAtomically(path, bytes); });
//   co_await std::move(writing);   // throws std::runtime_error with a sentence for the user
#pragma once

#include <QByteArray>
#include <QString>

namespace morvado {

void writeFileAtomically(const QString& path, const QByteArray& bytes);

}  // namespace morvado
